#include "common/foundation/ButtonPictures.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/StockPictures.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <vector>

namespace common {

namespace {

struct Entry {
    std::string_view owner; // the class that holds the list or made the button
    std::string_view name;  // the list's or the button's name
    int index;              // the picture's index, -1: the button's whatever it shows
    std::string_view icon;  // the theme's icon
};

// By the class, the list or button and the index. Icons: Tango's names.
constexpr std::array kPictures = {
    // the card window's header: the attention buttons (0 and 2 danger recorded, 1 and 3 none)
    Entry{"TnewMorda", "rzBtnAtenClient", 0, "dialog-warning"},
    Entry{"TnewMorda", "rzBtnAtenClient", 1, "dialog-information"},
    Entry{"TnewMorda", "rzBtnAtenPet", 2, "dialog-warning"},
    Entry{"TnewMorda", "rzBtnAtenPet", 3, "dialog-information"},
    // "Обновить данные", "Завести новую карту"
    Entry{"TnewMorda", "rzRefreshBtn2", -1, "view-refresh"},
    Entry{"TnewMorda", "rzBtnNewPET1", -1, "document-new"},
    // the paper card's bar: "Изменить дату возврата карты", "Добавить в быстрый доступ"
    Entry{"TnewMorda", "RzBtn6", -1, "office-calendar"},
    Entry{"TnewMorda", "rzBtn10", -1, "bookmark-new"},
    // the paper card's "Отправить в другую клинику" and "Вернуть в свою клинику" (no caption, no hint)
    Entry{"TnewMorda", "RzBtn7", -1, "go-next"},
    Entry{"TnewMorda", "RzBtn8", -1, "go-home"},
    // the header: "Показать/Скрыть информер", "Переход к расписанию врачей", "Посмотреть историю общения
    // call операторов", "История договоров"; beside the animal: "Открыть данные животного"
    Entry{"TnewMorda", "RzToolButton8", -1, "dialog-information"},
    Entry{"TnewMorda", "RzToolButton16", -1, "x-office-calendar"},
    Entry{"TnewMorda", "rzBtnCallComments", -1, "internet-group-chat"},
    Entry{"TnewMorda", "RzToolButton12", -1, "x-office-document"},
    Entry{"TnewMorda", "rzBtnOpenPet", -1, "document-properties"},
    // the immunity state's "Показать список сделанных вакцин"
    Entry{"Tfr_history_immunitet", "rzBtnSeeVactins", -1, "format-justify-fill"},
    // the journal's header: "Развернуть все узлы", "Свернуть все узлы", "Индивидуальные настройки",
    // "Сменить вид сортировки", "Спрятать меню"
    Entry{"TnewMorda", "rzJournalExpand", -1, "format-indent-more"},
    Entry{"TnewMorda", "rzJournalCollapse", -1, "format-indent-less"},
    Entry{"TnewMorda", "rzJournalSettings", -1, "preferences-system"},
    Entry{"TnewMorda", "rzJournalSort", -1, "go-down"},
    Entry{"TnewMorda", "rzJournalHide", -1, "go-previous"},
    // the pictures of the card's header that open its floating panels: the owner's contacts, the group's
    // clients in every clinic, the animal's cards in every clinic
    Entry{"TnewMorda", "imgOwner", -1, "contact-new"},
    Entry{"TnewMorda", "imgGroupList", -1, "system-users"},
    Entry{"TnewMorda", "imgPetCards", -1, "x-office-address-book"},
    // the floating panels' caption strip: its close area and its icon
    Entry{"Txumfr_NonModalPanels", "CloseImage", -1, "process-stop"},
    Entry{"Txumfr_NonModalPanels", "IconImage", -1, "window-new"},
    // a visit document's page menu: the mark of a page with required fields left empty
    Entry{"Tfr_Bolvanka", "ImItems", 0, "dialog-warning"},
    // the card's tool bar: "Обновить данные"
    Entry{"Tfr_PanInsrtr", "rzBtnRefresh", -1, "view-refresh"},
    // the animal's photos: "Вставить новое фото", "Сделать текущим", "Удалить фото из списка"
    Entry{"Tfr_InfoPet", "RzButton4", -1, "camera-photo"},
    Entry{"Tfr_InfoPet", "RzButton5", -1, "emblem-favorite"},
    Entry{"Tfr_InfoPet", "RzButton6", -1, "edit-delete"},
    // the price list: the list frame's "Добавить", "Редактировать", "Удалить" and its refresh, then the
    // price list's own "История изменения цен", "История изменения наименований услуги", "Создать новую
    // услугу копированием текущей", "Распределение  дохода с услуги" and the search
    Entry{"Tfr_uslugiPriceWork", "RzToolButton1", -1, "list-add"},
    Entry{"Tfr_uslugiPriceWork", "RzToolButton2", -1, "document-properties"},
    Entry{"Tfr_uslugiPriceWork", "RzToolButton3", -1, "list-remove"},
    Entry{"Tfr_uslugiPriceWork", "rzRefreshBtn", -1, "view-refresh"},
    Entry{"Tfr_uslugiPriceWork", "btnPriceHistory", -1, "appointment"},
    Entry{"Tfr_uslugiPriceWork", "btnNameHistory", -1, "edit-find-replace"},
    Entry{"Tfr_uslugiPriceWork", "btnMaterials", -1, "x-office-address-book"},
    Entry{"Tfr_uslugiPriceWork", "btnCopy", -1, "edit-copy"},
    Entry{"Tfr_uslugiPriceWork", "btnIncome", -1, "accessories-calculator"},
    Entry{"Tfr_uslugiPriceWork", "btnSearch", -1, "edit-find"},
    // "Справочник": the reference books of species, breeds, colours and reasons of ending the service
    Entry{"Tfr_InfoPet", "RzToolButton1", -1, "x-office-address-book"},
    Entry{"Tfr_InfoPet", "RzToolButton2", -1, "x-office-address-book"},
    Entry{"Tfr_InfoPet", "RzToolButton3", -1, "x-office-address-book"},
    Entry{"Tfr_InfoPet", "RzToolButton4", -1, "x-office-address-book"},
    // the list frame's tool bar, in every list derived from it: "Новый", "Редактировать", "Удалить",
    // "Выбрать временной диапазон", "Выгрузка", "Фильтр", "Обновить", "Настройки", "Печать" ("Поиск" shows
    // its caption); the close glyphs of its edit, period, filter and progress panels
    Entry{"Tfr_listSystemModuls", "RzToolButton1", -1, "document-new"},
    Entry{"Tfr_listSystemModuls", "RzToolButton2", -1, "document-properties"},
    Entry{"Tfr_listSystemModuls", "RzToolButton3", -1, "edit-delete"},
    Entry{"Tfr_listSystemModuls", "RzToolButton4", -1, "x-office-calendar"},
    Entry{"Tfr_listSystemModuls", "rztBtnExportXLS", -1, "x-office-spreadsheet"},
    Entry{"Tfr_listSystemModuls", "rzBtnFilter", -1, "edit-find"},
    Entry{"Tfr_listSystemModuls", "rzRefreshBtn", -1, "view-refresh"},
    Entry{"Tfr_listSystemModuls", "rzModSettings", -1, "preferences-system"},
    Entry{"Tfr_listSystemModuls", "rzBtnPrintData", -1, "document-print"},
    Entry{"Tfr_listSystemModuls", "imgCloseEdit", -1, "process-stop"},
    Entry{"Tfr_listSystemModuls", "imgCloseCalendar", -1, "process-stop"},
    Entry{"Tfr_listSystemModuls", "imgCloseFilter", -1, "process-stop"},
    Entry{"Tfr_listSystemModuls", "imgCloseProgress", -1, "process-stop"},
};

std::string_view Lookup(std::string_view owner, std::string_view name, int index) {
    for (const Entry& e : kPictures)
        if (e.owner == owner && e.name == name && e.index == index) return e.icon;
    return {};
}

// The frames noted with their layouts' classes. A frame's own class is read when a key asks for it (while
// the frame is being made it is still the layout's class): a class other than its layout's is kept, the
// frame then leaves the pending ones.
struct Layouts {
    std::vector<std::pair<const vcl::TComponent*, std::string>> pending;
    std::map<std::string, std::string, std::less<>> derived; // a derived class -> its layout's class
};

Layouts& NotedLayouts() {
    static Layouts layouts;
    return layouts;
}

// The layout class a derived class takes its pictures from, "" when none was noted.
std::string LayoutOf(const std::string& cls) {
    Layouts& l = NotedLayouts();
    std::erase_if(l.pending, [&](const auto& p) {
        const std::string own = p.first->ClassName();
        if (own == p.second) return false;
        l.derived.emplace(own, p.second);
        return true;
    });
    auto it = l.derived.find(cls);
    return it == l.derived.end() ? std::string() : it->second;
}

} // namespace

std::string ButtonPictureOf(const vcl::TStockKey& key) {
    if (std::string_view icon = Lookup(key.Owner, key.Name, key.Index); !icon.empty()) return std::string(icon);
    if (const std::string layout = LayoutOf(key.Owner); !layout.empty())
        return std::string(Lookup(layout, key.Name, key.Index));
    return {};
}

void NoteLayoutClass(const vcl::TComponent& frame, std::string_view layoutClass) {
    NotedLayouts().pending.emplace_back(&frame, std::string(layoutClass));
}

void ForgetLayoutClass(const vcl::TComponent& frame) {
    std::erase_if(NotedLayouts().pending, [&](const auto& p) { return p.first == &frame; });
}

bool ShowTablePicture(vcl::TImage& image) {
    auto* graphic = image.Picture().Graphic();
    if (graphic && !graphic->Empty()) return false;
    const vcl::TComponent* owner = image.Owner();
    const vcl::TBitmap* picture =
        vcl::StockPicture({owner ? owner->ClassName() : std::string(), image.Name(), -1},
                          std::min(image.Width(), image.Height()));
    if (!picture) return false;
    image.Picture().Bitmap().Assign(*picture);
    image.Invalidate();
    return true;
}

void InstallButtonPictures() {
    vcl::InstallStockTable(&ButtonPictureOf);
}

} // namespace common
