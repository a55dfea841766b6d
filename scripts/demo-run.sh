#!/usr/bin/env bash
# The demo played on a virtual display (Xvfb), with a picture of each step, cut to its window:
#   demo-1-login.png     the login dialog with the demo user typed in
#   demo-2-shift.png     the bar's "Касса": the work frame of the register "kkm1" with its shift opened
#                        ("Открыть смену", "Да"; the whole screen)
#   demo-2-card.png      a demo client's card with its journal of visits, the first visit chosen
#   demo-3-services.png  the visit opened with "Редактировать", its tab "Услуги и материалы"
#   demo-4-picker.png    "Добавить": the price list's services ("Справочник услуг")
#   demo-5-service.png   the service taken by Enter: the visit's services and the materials of its norms
#                        (the whole screen: the price list stays open over the card)
#   demo-6-receipt.png   "Выставить счет", "С оплатой наличными через ККМ": the receipt window with the
#                        cash handed in and the change, before "ПЕЧАТЬ ЧЕКА"
#   demo-7-bill.png      the fiscal receipt printed on the emulated register: the bill of the visit's
#                        services with its payment, in the document's tab "Счета и накладные"
#   demo-10-billprint.png  the paid bill chosen, "Печатать счет": the window "Печать счета" with the bill's
#                        page from the clinic web service; its "Печать", the print preview's print button and
#                        "Print to File (PDF)" of the print dialog print it (demo-bill.pdf beside it)
#   demo-11-billpdf.png  the first page of that PDF
#   demo-8-preview.png   the card's print "Амбулаторной карты" in the preview window (the whole screen)
#   demo-9-pdf.png       the first page of the PDF the preview's "PDF" saved (demo-card.pdf beside it)
# The receipt the register printed is in the data root's fiscal/kkm1/journal.txt (copied beside the
# pictures as demo-receipt.txt).
#   CORVALT_BIN=build/test/bin scripts/demo-run.sh [output dir] [card]
# The card is a demo animal's card code (default K00012, a visited animal of the database's own clinic).
# Started as root, the shell runs as the account "corvaltdemo" (run.sh's CORVALT_SHELL_USER; made, a system
# account without a home, when missing), as the browser view cannot start as root; it reaches the virtual
# display through a copy of xvfb-run's cookie file and owns the demo's data root, where the PDFs are saved
# before they are copied beside the pictures.
# The display, the window manager (CORVALT_WM), the tools it needs and how it clicks: scripts/lib/screens.sh;
# the PDF's page is drawn by pdftoppm (poppler-utils: apt-get install poppler-utils).
SCREENS_TOOLS=pdftoppm
. "$(dirname "$0")/lib/screens.sh"

drive() {
    login demo-1-login || exit 1
    sleep 6
    open_shift demo-2-shift || exit 1
    open_card || exit 1
    local card=$CARD_WINDOW message picker preview dialog receipt billprint origin
    # the journal's first visit, its fourth row (17 pixels each from 232, under three records to
    # reception); its view shows the visit's page of the clinic web service
    # the visit's browser view, shown for the first time, makes the card's native window anew: the
    # window is found again, with the client origin of the former one
    origin=$(origin_of "$card")
    click "$card" 120 283 1 3
    sleep 3
    card=$(window "Карта клиента" "$EMPTY_CARD") || exit 1
    keep_origin "$card" "$origin"
    shot "$card" demo-2-card
    # "Редактировать": the visit document in the window's document panel (a message the opening shows is
    # closed), then its tab "Услуги и материалы"
    click "$card" 684 168 1 10
    if message=$(window "Корвалт" "$SHELL_WINDOW"); then
        xdotool key Return
        sleep 3
    fi
    click "$card" 233 317 1 5
    shot "$card" demo-3-services
    # "Добавить": the price list's services; the row clicked ("Вакцинация собаки комплексной вакциной"),
    # taken by Enter
    click "$card" 170 358 1 6
    if picker=$(window "Справочник услуг"); then
        shot "$picker" demo-4-picker
        click "$picker" 200 120 1 2
        xdotool key Return
        sleep 4
    fi
    # the whole screen: the price list stays open over the card
    shot_screen demo-5-service
    [ -n "${picker:-}" ] && close_window "$picker"
    # "Выставить счет": its menu, "С оплатой наличными через ККМ" (the fourth command, under "Без оплаты с
    # датой документа"): the receipt window with the bill's services; the cash handed in typed into
    # "ВНЕСЕНО НАЛИЧНЫМИ", Enter posts it (the change shown), "ПЕЧАТЬ ЧЕКА" prints the fiscal receipt on the
    # emulated register "kkm1" and the bill is made with its payment; it is listed in the tab "Счета и накладные" ("Обновить" reads it
    # again)
    click "$card" 586 358 1 2
    xdotool key Down Down Down Down Return
    sleep 4
    if receipt=$(window "Кассовый модуль."); then
        click "$receipt" 325 128 1 1
        xdotool key ctrl+a
        xdotool type 2000
        xdotool key Return
        sleep 1
        shot "$receipt" demo-6-receipt
        click "$receipt" 633 70 1 12
        if message=$(window "Корвалт" "$SHELL_WINDOW" "$card" "$EMPTY_CARD"); then
            shot "$message" demo-6-message
            xdotool key Return
            sleep 3
        fi
    fi
    cp "$CORVALT_ROOT/fiscal/kkm1/journal.txt" "$OUT/demo-receipt.txt" 2> /dev/null || say "no receipt on kkm1"
    click "$card" 362 317 1 5
    click "$card" 150 360 1 4
    shot "$card" demo-7-bill
    # the paid bill chosen (the list's only row), "Печатать счет": the window "Печать счета" with the bill's
    # page from the clinic web service
    click "$card" 400 427 1 1
    click "$card" 651 360 1 8
    if billprint=$(window "Печать счета"); then
        sleep 3
        shot "$billprint" demo-10-billprint
        # "Печать": the page's print preview ("Print Preview", Qt's own, without a frame of the form's), its
        # print button: the print dialog ("Print") with "Print to File (PDF)" where no printer is set up, the
        # file's name typed into "Output file", Enter prints; the window closed
        click "$billprint" 44 15 1 6
        if preview=$(window "Print Preview"); then
            click "$preview" 671 19 1 3
            if dialog=$(window "^Print$" "$preview"); then
                click "$dialog" 240 118 1 1
                xdotool key ctrl+a
                xdotool type "$CORVALT_ROOT/demo-bill.pdf"
                xdotool key Return
                sleep 5
            fi
        fi
        close_window "$billprint"
    fi
    rm -f "$OUT/demo-bill.pdf"
    cp "$CORVALT_ROOT/demo-bill.pdf" "$OUT/demo-bill.pdf" 2> /dev/null || say "no bill PDF printed"
    if [ -f "$OUT/demo-bill.pdf" ]; then
        pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$OUT/demo-bill.pdf" "$OUT/demo-11-billpdf" || say "no picture demo-11-billpdf"
    fi
    # the document's close button, then the toolbar's tab "Печать детализация, карта" and its "Амбулаторной
    # карты": "Выбор режима печати" with "ОК", the card's report in the preview window
    click "$card" 110 208 1 3
    click "$card" 330 136 1 2
    click "$card" 45 170 1 4
    dialog=$(window "Выбор режима печати") || exit 1
    click "$dialog" 171 96 1 8
    preview=$(window "Амбулаторная карта") || exit 1
    # (the whole screen: the preview window is taller than the screen)
    shot_screen demo-8-preview
    # "PDF": the save dialog with the file's name typed in, its first page drawn; "Закрыть"
    click "$preview" 652 21 1 4
    rm -f "$OUT/demo-card.pdf"
    if window "Save As" > /dev/null; then
        xdotool type "$CORVALT_ROOT/demo-card.pdf"
        xdotool key Return
        sleep 4
    fi
    cp "$CORVALT_ROOT/demo-card.pdf" "$OUT/demo-card.pdf" 2> /dev/null || true
    if [ -f "$OUT/demo-card.pdf" ]; then
        pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$OUT/demo-card.pdf" "$OUT/demo-9-pdf" || say "no picture demo-9-pdf"
    else
        say "no PDF saved"
    fi
    click "$preview" 893 21 1 2
}

screens_account corvaltdemo || exit 1
screens_main demo-run build/demo-run "$@"
