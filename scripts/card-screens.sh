#!/usr/bin/env bash
# Starts the system on a virtual display (Xvfb), logs in with the demo user, opens the client card from
# the shell's bar and saves pictures of the card's screens, each cut to its window:
#   card-empty.png     the window the bar's card button opens (the list of open cards holds no controls
#                      and stays hidden; its first card is an empty one)
#   card-window.png    a demo client's card with its journal of visits
#   card-document.png  the journal's visit opened with "Редактировать"
#   card-payments.png  the card's informer with the client's payments
#   card-bills.png     the card's informer with the client's bills
#   card-move.png      the toolbar's pop-up window with the paper card's state ("Перемещение")
#   card-calls.png     the pop-up window with the client's calls ("Звонки, SMS", "История звонков")
#   card-sms.png       the pop-up window with the client's SMS ("SMS Сообщения. История.")
#   card-outcall.png   the window of an outgoing call ("Исходящий вызов")
#   card-contracts.png the client's legal documents over the card ("История договоров")
#   card-questionnaires.png  the questionnaire panel with its choice ("Анкеты")
#   CORVALT_BIN=build/test/bin scripts/card-screens.sh [output dir] [card]
# The card is a demo animal's card code (default K00012, a visited animal of the database's own clinic).
# The display, the window manager (CORVALT_WM), the tools it needs and how it clicks: scripts/lib/screens.sh.
. "$(dirname "$0")/lib/screens.sh"

drive() {
    login || exit 1
    sleep 3
    open_card card-empty || exit 1
    local card=$CARD_WINDOW message view call
    # the journal's first visit, its fourth row (17 pixels each from 232, under three records to
    # reception); its view stays empty, as no clinic web service runs with the demo
    click "$card" 120 283 1 3
    shot "$card" card-window
    # "Редактировать" of the toolbar's first tab: the visit document in the window's document panel; a
    # message the opening shows is kept too, and closed
    click "$card" 684 168 1 10
    if message=$(window "Корвалт" "$SHELL_WINDOW"); then
        shot "$message" card-document-message
        xdotool key Return
        sleep 3
    fi
    shot "$card" card-document
    # the header's "Платежи" and "Счета": the informer with the client's payments, then with the bills
    # (the informer floats over the card: the card's picture holds it)
    click "$card" 29 66 1 8
    shot "$card" card-payments
    click "$card" 87 66 1 8
    shot "$card" card-bills
    # the informer's close area (the left end of its strip) and the document's close button: the card as
    # it opened
    click "$card" 90 114 1 2
    click "$card" 110 208 1 3
    # The toolbar's pop-up window is a window of its own without a caption, under the pressed button; the
    # same button closes it.
    # "Перемещение": "Текущее состояние карты", the paper card's state
    click "$card" 200 136 1 2
    click "$card" 75 170 1 5
    view=$(popup "$SHELL_WINDOW" "$EMPTY_CARD" "$card") && shot "$view" card-move
    click "$card" 75 170 1 2
    # "Звонки, SMS": "История звонков" and "SMS Сообщения. История.", each in the pop-up window
    click "$card" 440 136 1 2
    click "$card" 50 170 1 5
    view=$(popup "$SHELL_WINDOW" "$EMPTY_CARD" "$card") && shot "$view" card-calls
    click "$card" 50 170 1 2
    click "$card" 368 170 1 5
    view=$(popup "$SHELL_WINDOW" "$EMPTY_CARD" "$card") && shot "$view" card-sms
    click "$card" 368 170 1 2
    # "Исходящий вызов": the window of an outgoing call, closed with "Отмена"
    click "$card" 148 170 1 5
    if call=$(window "Учет исходящего вызова"); then
        shot "$call" card-outcall
        click "$call" 466 334 1 2
    fi
    # the owner strip's "История договоров": the client's legal documents over the card, closed by the
    # cross of their strip
    click "$card" 955 25 1 6
    shot "$card" card-contracts
    click "$card" 10 8 1 2
    # "Анкеты": the questionnaire panel with the choice of a questionnaire
    click "$card" 569 66 1 5
    shot "$card" card-questionnaires
}

screens_main card-screens build/card-screens "$@"
