// The properties of a material and the settings of its indications.

#include "common/catalog/MaterialProperties.h"

#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/documents/ProvidedQuery.h"
#include "common/entry/RefBooks.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/PlacedControls.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <fstream>

namespace common {

namespace {

// Shows one material's properties for editing and manages which reference entries are linked to it
// for six kinds of indication. OpenMaterialProperties hosts the properties frame in a window; its
// tabs edit a single SVC_MATERIALS row that goes to the server in Save, and a settings button
// opens the linking frame for one kind. That frame takes its tables, columns and procedures from
// kModes by Mode, and its link and unlink commands run at once, outside Save. The server,
// MaterialId and Mode must be set before LoadData, since the queries depend on them.
vcl::TRzLabel* PlaceLabel(vcl::TWinControl& parent, const std::string& text, int left, int top, int width = 120) {
    auto* l = PlaceControl<vcl::TRzLabel>(parent, "", left, top, width, 17);
    l->SetCaption(text);
    return l;
}

// An owner form of the class "TForm" takes the frame's size plus 20 and 30 and a tool-window border.
vcl::TCustomForm* FitOwner(vcl::TFrame& frame, vcl::TComponent* owner) {
    auto* form = dynamic_cast<vcl::TCustomForm*>(owner);
    // The class name is compared exactly, so a form of a derived class that reports its own name
    // keeps its size and border. A plain TForm around the 700 by 380 settings frame becomes 720 by
    // 410.
    if (form && form->ClassName() == "TForm") {
        form->SetWidth(frame.Width() + 20);
        form->SetHeight(frame.Height() + 30);
        form->SetBorderStyle(vcl::bsToolWindow);
    }
    // Parenting does not depend on the check above: a windowed owner gets the frame whether it was
    // resized or not, and alClient then stretches the frame over it.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) frame.SetParent(parent);
    frame.SetAlign(vcl::alClient);
    return form;
}

// Looks the login up in mkuser and takes the first column of the first row. An unknown login gives
// an empty result and so 0, which the callers pass on as the user id.
int UserIdOf(TmySQL_Work& work, const std::string& login) {
    data::TClientDataSet ds;
    OpenProvided(work, ds, "clchlogus", "select id from mkuser where mklog=" + TmySQL_Work::Quoted(login));
    return ds.IsEmpty() ? 0 : ds.Fields()[0].AsInteger();
}

// Describes how one kind of indication is stored: a link table ties materials to the entries of a
// reference table, and the names are pasted into the SQL as they stand. linkKey and linkRef are
// easy to mix up: linkKey identifies the link row itself and is what unlinking takes, while
// linkRef holds the entry and is matched against refKey.
struct IndicationMode {
    const char* title;
    const char* linkTable;
    const char* linkKey;
    const char* linkRef;      // the link table's column of the entry
    const char* refTable;
    const char* refKey;
    const char* refName;
    const char* linkProc;
    bool quoted;              // the entry's key goes into the link command as a text
    const char* unlinkProc;
    const char* refBook;
};

// The index is the mode number, so the rows cannot be reordered without changing the modes given
// to the settings buttons and the switch in AvailableSQL. Row 0 is empty so that numbering starts
// at 1; its null pointers must not reach a query. Modes 4 and 5 share the reference table
// mk_Diagnos and differ in their link tables and procedures.
const IndicationMode kModes[7] = {
    {},
    {"Отношение к породным группам", "dbo.xum_pabul_mat_porgroups", "idpok_porgroup", "id_porgroup",
     "sp_porodyegroups", "id_porgroup", "Name_porgroup", "dbo.pr_pabul_mat_insert_porgroups", true,
     "dbo.pr_pabul_mat_delete_porgroups", "sp_porodyegroups"},
    {"Отношение к породам", "dbo.xum_pabul_mat_porods", "idpok_porods", "id_poroda", "poroda", "IDP", "Poroda_Name",
     "dbo.pr_pabul_mat_insert_porods", false, "dbo.pr_pabul_mat_delete_porods", "poroda"},
    {"Отношение к возрасту", "dbo.xum_pabul_mat_vosrast", "idpok_vosrast", "id_vosrastgroup", "sp_pabul_vosrastgroup",
     "id_vosrastgroup", "namevostarstgroup", "dbo.pr_pabul_mat_insert_vosrast", true, "dbo.pr_pabul_mat_delete_vosrast",
     "sp_pabul_vosrastgroup"},
    {"Отношение к диагнозу - показания", "xum_pabul_diagnos_pokas", "idpok_diagnos", "iddc", "mk_Diagnos", "iddc",
     "DiagnosName", "dbo.pr_pabul_mat_insert_diagnos_pokas", true, "dbo.pr_pabul_mat_delete_diagnos_pokas", "mk_Diagnos"},
    {"Отношение к диагнозу - противопоказания", "dbo.xum_pabul_diagnos_antipokas", "idpok_antidiagnos", "iddc",
     "mk_Diagnos", "iddc", "DiagnosName", "dbo.pr_pabul_mat_insert_diagnos_antipokas", true,
     "dbo.pr_pabul_mat_delete_diagnos_antipokas", "mk_Diagnos"},
    {"Отношение к видам", "dbo.xum_pabul_mat_vids", "idpok_vid", "ID_VID", "dbo.pets_vid", "id_Vid", "Vid_Name",
     "dbo.pr_pabul_mat_insert_vid", false, "dbo.pr_pabul_mat_delete_vid", "pets_vid"},
};

// A mode outside 1..6 falls back to row 6: ModeOf(0) and ModeOf(9) both give the species row,
// while ModeOf(3) gives the age row. This keeps the empty row 0 out of the queries.
const IndicationMode& ModeOf(int mode) { return kModes[mode >= 1 && mode <= 6 ? mode : 6]; }

// Both lists can share this layout because both queries name their text column NPAR. The grid is
// read-only and selects whole rows; dgMultiSelect lets several be marked, which ChosenKeys reads
// back.
vcl::TDBGridEh* ListGrid(vcl::TWinControl& parent, data::TDataSource* source, const char* title, int left) {
    auto* grid = PlaceControl<vcl::TDBGridEh>(parent, "", left, 30, 300, 330);
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    grid->SetOptions(grid->Options() | vcl::dgMultiSelect | vcl::dgRowSelect);
    vcl::TColumnEh& column = grid->AddColumn("NPAR");
    column.SetTitleCaption(title);
    column.SetWidth(280);
    return grid;
}

} // namespace

// ---- the settings of one kind of indication

Tfr_Nastroyka::Tfr_Nastroyka(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      linked_(std::make_unique<data::TClientDataSet>()), available_(std::make_unique<data::TClientDataSet>()),
      linkedSource_(std::make_unique<data::TDataSource>(linked_.get())),
      availableSource_(std::make_unique<data::TDataSource>(available_.get())) {
    // The initializers above build the data sources from raw dataset pointers. That relies on the
    // header declaring the datasets before the sources, as members are constructed in declaration
    // order.
    SetName("fr_Nastroyka");
    SetBounds(0, 0, 700, 380);
    if (vcl::TCustomForm* form = FitOwner(*this, owner); form && form->ClassName() == "TForm")
        form->SetCaption("Настройка привязки показателей");
    lbTitle = PlaceLabel(*this, "", 10, 6, 600);
    PlaceLabel(*this, "Текущие", 10, 14);
    gridLinked = ListGrid(*this, linkedSource_.get(), "Значение показателей", 10);
    PlaceLabel(*this, "для выбора", 390, 14);
    gridAvailable = ListGrid(*this, availableSource_.get(), "Значение показателя ", 390);
    gridAvailable->Columns(0).SetTitleButton(true);
    gridAvailable->SetOptionsEh(gridAvailable->OptionsEh() | vcl::dghIncSearch);
    gridAvailable->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_F3) OpenReferenceBook();
    };
    auto button = [this](const char* caption, int top, std::function<void()> run) {
        auto* b = PlaceControl<vcl::TRzButton>(*this, "", 320, top, 60, 25);
        b->SetCaption(caption);
        // An empty std::function must not be wrapped, since calling it would throw
        // std::bad_function_call. A button created with nullptr therefore gets no OnClick at all.
        if (run) b->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
        return b;
    };
    btnLink = button("<", 80, [this] { LinkSelected(); });
    btnUnlink = button(">", 120, [this] { UnlinkSelected(); });
    btnLinkAll = button("<<", 160, nullptr);
    btnUnlinkAll = button(">>", 200, nullptr);
}

Tfr_Nastroyka::~Tfr_Nastroyka() {
    // The datasets and sources are members, and members are destroyed before the base class
    // releases the child controls. The grids let go of them here, while both sides still exist.
    gridLinked->SetDataSource(nullptr);
    gridAvailable->SetDataSource(nullptr);
    Destroying();
    server_ = nullptr;
}

// Call this before LoadData: work_ is built without a server and gets one here. The pointer is
// also kept for CallRefBook; the frame does not own it.
void Tfr_Nastroyka::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_Nastroyka::SetTitle() { lbTitle->SetCaption(ModeOf(Mode).title); }

// Mode and MaterialId are read afresh on each call, so a change to either takes effect with the
// next LoadData.
void Tfr_Nastroyka::LoadData() {
    SetTitle();
    LoadLinked();
    LoadAvailable();
}

// IDD is the key of the link row here, not of the entry. For mode 3 and material 15 the batch is
// "select l.idpok_vosrast as IDD, r.namevostarstgroup as NPAR from dbo.xum_pabul_mat_vosrast l
// inner join sp_pabul_vosrastgroup r on r.id_vosrastgroup=l.id_vosrastgroup where
// l.id_svc_materials=15 order by NPAR". The inner join leaves out links whose entry is no longer
// in the reference table.
void Tfr_Nastroyka::LoadLinked() {
    const IndicationMode& m = ModeOf(Mode);
    const std::string key = std::to_string(MaterialId);
    OpenProvided(*work_, *linked_, "clLoadLeftPART",
                 std::string("select l.") + m.linkKey + " as IDD, r." + m.refName + " as NPAR from " + m.linkTable +
                     " l inner join " + m.refTable + " r on r." + m.refKey + "=l." + m.linkRef +
                     " where l.id_svc_materials=" + key + " order by NPAR");
}

// IDD is the key of the reference entry here, which is what the link procedures take; LinkSelected
// depends on that difference from LoadLinked. The notLinked part drops the entries the material
// already has, so an entry moves between the two lists instead of showing in both.
std::string Tfr_Nastroyka::AvailableSQL() const {
    const IndicationMode& m = ModeOf(Mode);
    const std::string key = std::to_string(MaterialId);
    const std::string notLinked = std::string(" not in (select ") + m.linkRef + " from " + m.linkTable +
                                  " where id_svc_materials=" + key + ")";
    // Breed groups and breeds are offered for the species already linked under mode 6. A material
    // without linked species gets an empty list in modes 1 and 2, so its species have to be linked
    // first.
    const std::string species = " in (select ID_VID from dbo.xum_pabul_mat_vids where id_svc_materials=" + key + ")";
    switch (Mode) {
    case 1:
        // The left join keeps a group whose species has no row in pets_vid. Null plus a text is
        // null in T-SQL, so ISNULL turns the missing prefix into an empty text and the group's
        // name survives. Group "X" of species "Y" shows as "Y X"; mode 2 puts the species last, as
        // in "X - Y".
        return "select g.id_porgroup as IDD, ISNULL(v.Vid_Name + ' ', '') + g.Name_porgroup as NPAR "
               "from sp_porodyegroups g left join dbo.pets_vid v on v.id_Vid=g.id_vid where g.id_vid" +
               species + " and g.id_porgroup" + notLinked;
    case 2:
        return "select p.IDP as IDD, p.Poroda_Name + ISNULL(' - ' + v.Vid_Name, '') as NPAR from poroda p "
               "left join dbo.pets_vid v on v.id_Vid=p.ID_Vid where p.ID_Vid" +
               species + " and p.IDP" + notLinked + " order by NPAR";
    case 6:
        return "select id_Vid as IDD, Vid_Name as NPAR from dbo.pets_vid where id_Vid" + notLinked;
    // Modes 3, 4 and 5 have no species filter and are built from the table row alone. Mode 3 with
    // material 15 selects from sp_pabul_vosrastgroup where id_vosrastgroup is not null and not in
    // (select id_vosrastgroup from dbo.xum_pabul_mat_vosrast where id_svc_materials=15).
    default:
        return std::string("select ") + m.refKey + " as IDD, " + m.refName + " as NPAR from " + m.refTable + " where " +
               m.refKey + " is not null and " + m.refKey + notLinked + " order by NPAR";
    }
}

void Tfr_Nastroyka::LoadAvailable() {
    // The batch is built outside the try block so that the handler still has its text to show and
    // to write out.
    const std::string batch = AvailableSQL();
    try {
        OpenProvided(*work_, *available_, "clLoadRightPART", batch);
    } catch (const rtl::Exception&) {
        vcl::ShowMessage(batch);
        Quietly([&] {
            // Truncating leaves just the latest failed batch in the file, and binary mode keeps
            // its line ends unchanged.
            std::ofstream out(os::MapPath("c:\\err.sql"), std::ios::binary | std::ios::trunc);
            out << batch;
        });
    }
}

// Rows marked in the grid take precedence; with none marked, the current row counts as the choice.
// Null keys are skipped, and a closed or empty dataset gives no keys, so the callers' loops do
// nothing and go on to reload. The keys are collected in full before the callers run a command.
std::vector<std::string> Tfr_Nastroyka::ChosenKeys(vcl::TDBGridEh& grid, data::TClientDataSet& ds) {
    std::vector<std::string> keys;
    if (!ds.Active() || ds.IsEmpty()) return keys;
    if (grid.SelectedRows().empty()) {
        if (!ds.FieldByName("IDD").IsNull()) keys.push_back(ds.FieldByName("IDD").AsString());
    } else {
        for (const rtl::Variant& v : grid.SelectedKeys("IDD"))
            if (!v.IsNull() && !v.IsEmpty()) keys.push_back(v.AsString());
    }
    return keys;
}

void Tfr_Nastroyka::LinkSelected() {
    const IndicationMode& m = ModeOf(Mode);
    for (const std::string& k : ChosenKeys(*gridAvailable, *available_)) {
        // the entry's key as the database gave it: a quoted text, or a number
        const std::string argument = m.quoted ? TmySQL_Work::Quoted(k) : std::to_string(rtl::StrToInt64Def(k, 0));
        // For mode 6, material 15 and key "7" the command is "EXEC dbo.pr_pabul_mat_insert_vid
        // 15,7". Modes 2 and 6 send a number, where a key that does not parse becomes 0; the other
        // four send the key through Quoted.
        ExecProvided(*work_, "clExprdobe",
                     std::string("EXEC ") + m.linkProc + " " + std::to_string(MaterialId) + "," + argument);
    }
    // Both lists are read again after the loop, not inside it, so several links cost one reload.
    LoadLinked();
    LoadAvailable();
}

// The left list's IDD already identifies the link row, so the procedure gets no material id. The
// quoted flag is not consulted here: the key goes through Quoted in all six modes.
void Tfr_Nastroyka::UnlinkSelected() {
    const IndicationMode& m = ModeOf(Mode);
    for (const std::string& k : ChosenKeys(*gridLinked, *linked_))
        Quietly([&] { ExecProvided(*work_, "clDelExprdobe", std::string("EXEC ") + m.unlinkProc + " " + TmySQL_Work::Quoted(k)); });
    LoadLinked();
    LoadAvailable();
}

int Tfr_Nastroyka::GetUserId() { return UserIdOf(*work_, Login); }

// The book is named by refBook, not refTable, because the two can differ: mode 6 queries
// dbo.pets_vid but opens pets_vid. The right list is reloaded afterwards since the book may have
// gained entries.
void Tfr_Nastroyka::OpenReferenceBook() {
    CallRefBook(RefBookEntry::LoadSpravN, ModeOf(Mode).refBook, server_, GetUserId());
    LoadAvailable();
}

// ---- the properties of a material

Tfr_PropertiesOfMaterial::Tfr_PropertiesOfMaterial(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)), firms_(std::make_unique<data::TClientDataSet>()),
      material_(std::make_unique<data::TClientDataSet>()), texts_(std::make_unique<data::TClientDataSet>()),
      firmsSource_(std::make_unique<data::TDataSource>(firms_.get())),
      materialSource_(std::make_unique<data::TDataSource>(material_.get())),
      textsSource_(std::make_unique<data::TDataSource>(texts_.get())) {
    SetName("fr_PropertiesOfMaterial");
    SetBounds(0, 0, 720, 520);
    // The default runs the window modally and returns its result. OpenMaterialProperties replaces
    // it with the catalogue's function, so the settings windows are shown the same way as the
    // catalogue's.
    ShowDialog = [](vcl::TForm& form) { return form.ShowModal(); };
    FitOwner(*this, owner);
    // The editors are bound to this source rather than to the dataset, so they can be wired now
    // although material_ stays closed until LoadData.
    data::TDataSource* row = materialSource_.get();
    auto text = [row](vcl::TWinControl& parent, const char* field, int left, int top, int width) {
        auto* e = PlaceControl<vcl::TcxDBTextEdit>(parent, field, left, top, width, 21);
        e->SetDataField(field);
        e->SetDataSource(row);
        return e;
    };
    auto check = [row](vcl::TWinControl& parent, const char* caption, const char* field, int left, int top) {
        auto* c = PlaceControl<vcl::TcxDBCheckBox>(parent, field, left, top, 420, 20);
        c->SetCaption(caption);
        c->SetDataField(field);
        c->SetDataSource(row);
        return c;
    };
    auto memo = [row](vcl::TWinControl& parent, const char* field, int left, int top, int width, int height) {
        auto* m = PlaceControl<vcl::TcxDBMemo>(parent, field, left, top, width, height);
        m->SetDataField(field);
        m->SetDataSource(row);
        return m;
    };
    PlaceLabel(*this, "Наименование материала", 10, 10);
    edName = text(*this, "NameMaterial", 150, 8, 550);
    PlaceLabel(*this, "Код (штрих-код)", 10, 36);
    edCode = text(*this, "CodeMaterial", 150, 34, 200);

    Pages = PlaceControl<vcl::TRzPageControl>(*this, "Pages", 10, 64, 700, 400);
    auto page = [this](const char* caption) {
        auto* sheet = new vcl::TRzTabSheet(Pages);
        sheet->SetPageControl(Pages);
        sheet->SetCaption(caption);
        return sheet;
    };
    vcl::TRzTabSheet* common = page("Общее");
    check(*common, "Участвует в назначениях рациона питания", "isKormRecomendation", 10, 10);
    PlaceLabel(*common, "Фото группы материалов", 10, 40);
    imgPhoto = PlaceControl<vcl::TcxDBImage>(*common, "fotogroup", 10, 60, 160, 120);
    imgPhoto->SetStretch(true);
    imgPhoto->SetDataField("fotogroup");
    imgPhoto->SetDataSource(row);
    PlaceLabel(*common, "Описание кратко", 190, 40);
    mmShort = memo(*common, "ShortOpisanie", 190, 60, 480, 120);
    PlaceLabel(*common, "Дата начала показа материала", 10, 196, 200);
    auto* beg = PlaceControl<vcl::TcxDBDateEdit>(*common, "DTBEG", 220, 194, 120, 21);
    beg->SetDataField("DTBEG");
    beg->SetDataSource(row);
    PlaceLabel(*common, "Дата окончания показа материала", 10, 224, 200);
    auto* end = PlaceControl<vcl::TcxDBDateEdit>(*common, "DTEND", 220, 222, 120, 21);
    end->SetDataField("DTEND");
    end->SetDataSource(row);
    PlaceLabel(*common, "Компания-производитель", 10, 252, 200);
    lcbFirm = PlaceControl<vcl::TcxDBLookupComboBox>(*common, "id_pabul_kompnyes", 220, 250, 300, 21);
    // The key column has the same name on both sides: SetDataField means the column of the
    // material's row where the choice is stored, SetKeyField the column of the firms list where
    // the shown name is looked up.
    lcbFirm->SetDataField("id_pabul_kompnyes");
    lcbFirm->SetDataSource(row);
    lcbFirm->SetListSource(firmsSource_.get());
    lcbFirm->SetKeyField("id_pabul_kompnyes");
    lcbFirm->SetListField("name_pabul_kompnyes");
    lcbFirm->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_F3) OpenReferenceBook();
    };
    check(*common, "Участвует в назначении лечения для лекарственных средств", "isLechenieRecom", 10, 280);
    check(*common, "Базовый корм", "isBaseKorm", 10, 304);
    check(*common, "Диета", "isDietaKorm", 10, 328);

    // the kinds of indications: label, switch, the linked entries' text and the settings button
    struct Kind {
        const char* label;
        const char* caption;
        const char* field;
        const char* textField;
        int mode;
    };
    // A row mixes two sources. The switch edits the material's row and waits for Save, while the
    // memo shows a text computed by the server in LoadTexts and is therefore read-only.
    auto kindRow = [&, this](vcl::TWinControl& parent, const Kind& k, int top) {
        PlaceLabel(parent, k.label, 10, top, 200);
        check(parent, k.caption, k.field, 220, top);
        auto* linked = PlaceControl<vcl::TcxDBMemo>(parent, k.textField, 10, top + 22, 560, 36);
        linked->SetDataField(k.textField);
        linked->SetDataSource(textsSource_.get());
        linked->SetReadOnly(true);
        auto* b = PlaceControl<vcl::TRzButton>(parent, "", 580, top + 22, 90, 25);
        b->SetCaption("Настроить");
        // The mode is copied into the handler because k refers to a local array or, for the
        // contra-indications, to a temporary; both are gone by the time of a click.
        const int mode = k.mode;
        b->OnClick = [this, mode](vcl::TObject*) { OpenIndicationSettings(mode); };
        settings_[mode] = b;
    };
    vcl::TRzTabSheet* pokas = page("Показания к применению");
    const Kind kinds[] = {{"Вид", "Учитывать вид", "is_uchet_vid", "txtVids", 6},
                          {"группа породы", "Учитывать породные группы", "is_uchet_porodsgroup", "txtporgroups", 1},
                          {"породы", "Учитывать породы", "is_uchet_porods", "txtPorods", 2},
                          {"Возраст (отношение к группам)", "Учитывать возраст", "is_uchet_vosrast", "txtVosrast", 3},
                          {"Отношение к диагнозам", "Учитывать диагнозы", "is_uchet_diagnos", "txtDiagnos", 4}};
    // A row takes 58 pixels (22 down to the memo, 36 for the memo), so a step of 62 leaves a gap
    // of 4. The five rows start at 8, 70, 132, 194 and 256, and top ends at 318, where the free
    // text's label goes.
    int top = 8;
    for (const Kind& k : kinds) {
        kindRow(*pokas, k, top);
        top += 62;
    }
    PlaceLabel(*pokas, "Показания текстом:", 10, top);
    memo(*pokas, "Pokas_text", 10, top + 20, 660, 40);
    vcl::TRzTabSheet* anti = page("Противопоказания к применению");
    kindRow(*anti, {"Отношение к диагнозам", "Учитывать диагнозы", "id_uchet_antidiagnos", "txtantiDiagnos", 5}, 8);
    PlaceLabel(*anti, "Противопоказания текстом:", 10, 80);
    memo(*anti, "AntiPokas_text", 10, 100, 660, 120);
    vcl::TRzTabSheet* dose = page("Дозировка");
    PlaceLabel(*dose, "Доза действующего вещества в мг на 1 кг веса животного", 10, 12, 360);
    edDose = text(*dose, "dosa_on_kg", 380, 10, 100);

    auto bottom = [this](const char* caption, int left, std::function<void()> run) {
        auto* b = PlaceControl<vcl::TRzButton>(*this, "", left, 476, 150, 28);
        b->SetCaption(caption);
        b->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
        return b;
    };
    btnSave = bottom("Сохранить", 240, [this] { Save(); });
    btnSaveClose = bottom("Сохранить и закрыть", 400, [this] { SaveAndClose(); });
    btnClose = bottom("Закрыть", 560, [this] { CloseWindow(); });
}

Tfr_PropertiesOfMaterial::~Tfr_PropertiesOfMaterial() {
    // The walk below clears data sources; a lookup's list source is a separate link and has to be
    // cleared on its own.
    lcbFirm->SetListSource(nullptr);
    // the editors are bound to the frame's own sources, which go before the components
    std::function<void(vcl::TComponent&)> unbind = [&](vcl::TComponent& owner) {
        // The tab sheets are owned by Pages, not by the frame, so a flat loop would miss whatever
        // they own. The walk therefore descends through the components of every component.
        for (int i = 0; i < owner.ComponentCount(); ++i) {
            if (auto* c = dynamic_cast<vcl::TDBControlLink*>(owner.Components(i))) c->SetDataSource(nullptr);
            unbind(*owner.Components(i));
        }
    };
    unbind(*this);
    Destroying();
    server_ = nullptr;
}

void Tfr_PropertiesOfMaterial::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_PropertiesOfMaterial::Open(data::TClientDataSet& ds, const std::string& name, const std::string& batch) {
    OpenProvided(*work_, ds, name, batch);
}

// The firms are opened before the material's row, so the lookup already has its list when the
// row's firm key arrives. When no row has this MaterialId, material_ is open but empty.
void Tfr_PropertiesOfMaterial::LoadData() {
    Open(*firms_, "clListPabulComponyes", "select * from sp_pabul_kompnyes");
    Open(*material_, "clEdMaterSVCSee", "select * from SVC_MATERIALS where ID_SVC_MATERIALS=" + std::to_string(MaterialId));
    LoadTexts();
}

// The select has no from clause, so it yields one row with a column per kind; the aliases must
// match the textField names used in the constructor. Being separate from LoadData, it can refresh
// the texts without reopening material_, which would lose unsaved edits.
void Tfr_PropertiesOfMaterial::LoadTexts() {
    const std::string key = std::to_string(MaterialId);
    Open(*texts_, "cltxtInfoAllMat",
         TmySQL_Work::Lines({"select dbo.fn_pabul_listvidov(" + key + ") as txtVids, ",
                             "       dbo.fn_pabul_listporods(" + key + ") as txtPorods, ",
                             "       dbo.fn_pabul_listvosrastov(" + key + ") as txtVosrast, ",
                             "       dbo.fn_pabul_listdiagnos(" + key + ") as txtDiagnos,",
                             "       dbo.fn_pabul_listporodgroups(" + key + ") as txtporgroups,",
                             "       dbo.fn_pabul_listantidiagnos(" + key + ") as txtantiDiagnos"}));
}

void Tfr_PropertiesOfMaterial::Save() {
    data::TClientDataSet& ds = *material_;
    if (!ds.Active()) return;
    // An edit still open in the record has to be posted first, because ApplyUpdates sends posted
    // changes.
    if (ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert) ds.Post();
    // The argument 0 is the number of errors tolerated, and the result is the number that
    // occurred. After a refusal CancelUpdates drops the pending changes, so the editors return to
    // the values last loaded or applied.
    if (ds.ApplyUpdates(0) > 0) ds.CancelUpdates();
}

// A nonzero modal result ends the form's ShowModal loop. Nothing happens when the owner is not a
// form.
void Tfr_PropertiesOfMaterial::Close(int result) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_PropertiesOfMaterial::SaveAndClose() {
    Save();
    Close(vcl::mrOk);
}

// Nothing is posted or applied here, so unsaved edits end with the dataset. The result is mrOk, as
// in SaveAndClose, so a caller cannot tell the two buttons apart by it.
void Tfr_PropertiesOfMaterial::CloseWindow() { Close(vcl::mrOk); }

void Tfr_PropertiesOfMaterial::OpenIndicationSettings(int mode) {
    // The window lives on the stack and owns the frame created with new, so both end with this
    // method and nothing is deleted by hand.
    vcl::TForm window(this);
    window.SetPosition(vcl::poMainFormCenter);
    auto* settings = new Tfr_Nastroyka(&window);
    settings->SetServer(server_);
    settings->Mode = mode;
    settings->MaterialId = MaterialId;
    settings->Login = Login;
    settings->LoadData();
    ShowDialog(window);
    // Links are written while the settings window is open, however it is closed later, so the
    // texts are read again without checking the dialog's result.
    LoadTexts();
}

void Tfr_PropertiesOfMaterial::OpenReferenceBook() {
    const int user = UserIdOf(*work_, Login);
    vcl::ShowMessage(Login + " - " + std::to_string(user));
    CallRefBook(RefBookEntry::LoadSpravN, "sp_pabul_kompnyes", server_, user);
    // Just the firms list is reopened; the material's row and its unsaved edits stay as they are.
    Open(*firms_, "clListPabulComponyes", "select * from sp_pabul_kompnyes");
}

// The frame needs its server, material and login before LoadData, and its size of 720 by 520 makes
// the window 740 by 550. The window owns the frame and lives until the dialog returns.
void OpenMaterialProperties(Tfr_SPRAV_MATERIALOV_NEW& catalogue, int materialId) {
    vcl::TForm window(&catalogue);
    window.SetCaption("Свойства материала");
    window.SetPosition(vcl::poMainFormCenter);
    auto* properties = new Tfr_PropertiesOfMaterial(&window);
    properties->SetServer(catalogue.Server());
    properties->MaterialId = materialId;
    properties->Login = catalogue.PropertiesText.empty() ? catalogue.Login : catalogue.PropertiesText;
    properties->ShowDialog = catalogue.ShowDialog;
    properties->LoadData();
    catalogue.ShowDialog(window);
}

} // namespace common
