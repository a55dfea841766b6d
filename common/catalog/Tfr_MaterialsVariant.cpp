/*
 * Shows materials in a grid beside a tree of their groups and opens the windows that edit, import
 * or chart them. With the tree shown, the key of the selected node chooses the rows; in the list
 * layout the view is read without a group. Both ways, and the search, end in OpenList, which sends
 * SQL text through one provider. Groups and materials are created or deleted by batches sent
 * through Exec, after which the tree or the list is read again. The constructor reads no data, so
 * SetServer has to come before the first load.
 */
#include "common/catalog/Tfr_MaterialsVariant.h"

#include "common/catalog/MaterialDialogs.h"
#include "common/catalog/MaterialHistories.h"
#include "common/catalog/MaterialUnits.h"
#include "common/catalog/Tfr_import_materials.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "rtl/Variant.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <cstdint>

namespace common {

namespace {

// The texts that may stand after LIKE: the quotes doubled, the pattern characters taken as they are.
std::string LikeText(const std::string& text) {
    // One pass over the characters, so a bracket added here is not escaped again: 5%_o'k becomes
    // 5[%][_]o''k. A closing bracket needs nothing, since it means something in a pattern only
    // after an opening one.
    std::string out;
    for (char c : text) {
        if (c == '\'')
            out += "''";
        else if (c == '[' || c == '%' || c == '_')
            out += std::string("[") + c + "]";
        else
            out += c;
    }
    return out;
}

} // namespace

Tfr_MaterialsVariant::Tfr_MaterialsVariant(vcl::TComponent* owner, TMaterialsVariantBuild build)
    : vcl::TFrame(owner), build_(build), work_(std::make_unique<TmySQL_Work>(nullptr)),
      list_(std::make_unique<data::TClientDataSet>()), units_(std::make_unique<data::TClientDataSet>()),
      dsList_(std::make_unique<data::TDataSource>()) {
    SetName("fr_MaterialsVariant");
    ShowDialog = [](vcl::TForm& form) { return form.ShowModal(); };
    // A default that can be replaced, as ShowDialog can; OpenUnitsAndPrices calls it in builds
    // other than Frontdesk and does nothing when it is empty.
    UnitsAndPrices = OpenMaterialUnits;
    if (auto* control = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(control);
    SetAlign(vcl::alClient);
    dsList_->SetDataSet(list_.get());
    // Keeps the dates in the status bar in step with the current row; ShowPeriod copes with a
    // closed or empty list, so the event may come at any time.
    dsList_->OnDataChange = [this](data::TDataSource&, data::TField*) { ShowPeriod(); };

    auto* toolbar = new vcl::TRzToolbar(this);
    toolbar->SetParent(this);
    toolbar->SetAlign(vcl::alTop);
    toolbar->SetShowCaptions(true);
    // The action is moved into the click handler because the handler outlives this constructor;
    // the lambda itself refers to local variables and must not be kept.
    auto button = [&](const char* caption, std::function<void()> run) {
        auto* b = new vcl::TRzToolButton(this);
        b->SetParent(toolbar);
        b->SetCaption(caption);
        b->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
        return b;
    };
    btnUnits = button(build_ == TMaterialsVariantBuild::Frontdesk ? "Редактировать" : "Установка Ед.измерения -> Цена",
                      [this] { OpenUnitsAndPrices(); });
    button("Показать/Скрыть наименование групп", [this] { ToggleLayout(); });
    btnAdd = button("Добавить материал", [this] { OpenMaterialCard(1); });
    btnEdit = button("Редактировать материал", [this] { OpenMaterialCard(2); });
    btnDelete = button("Удалить материал", [this] { DeleteMaterial(); });
    edSearch = new vcl::TcxTextEdit(this);
    edSearch->SetParent(toolbar);
    edSearch->SetWidth(200);
    edSearch->OnChange = [this](vcl::TObject*) { Search(); };
    // Enter keeps the text and moves to the grid, so the found rows can be walked with the
    // keyboard.
    edSearch->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_ESCAPE)
            edSearch->SetText("");
        else if (key == vcl::VK_RETURN)
            Quietly([&] { Grid->SetFocus(); });
    };
    btnImport = button("Импорт спиcка материалов через Excel",
                       [this] { OpenMaterialsImport(this, server_, work_->Login, ShowDialog); });

    Pictures = new vcl::TImageList(this);
    Pictures->SetWidth(16);
    Pictures->SetHeight(16);
    {
        // plain squares; those the frame uses: 1 and 2 the groups, 6 a link not in force, 8 the online shop
        vcl::TColor colours[kPictureCount];
        // Every position gets a square first, so the list has all kPictureCount pictures and the
        // indexes used below stay where they are.
        for (vcl::TColor& c : colours)
            c = static_cast<vcl::TColor>(0xC0C0C0);
        colours[kPicGroupSelected] = static_cast<vcl::TColor>(0x00A0E0);
        colours[kPicGroup] = static_cast<vcl::TColor>(0x40C0F0);
        colours[kPicNotInForce] = static_cast<vcl::TColor>(0x808080);
        colours[kPicShop] = static_cast<vcl::TColor>(0xDC6E28);
        AddMarkSquares(*Pictures, colours);
    }

    pnTree = new vcl::TRzPanel(this);
    pnTree->SetParent(this);
    pnTree->SetAlign(vcl::alLeft);
    pnTree->SetCaption("Группы материалов");
    auto* treeBar = new vcl::TRzToolbar(this);
    treeBar->SetParent(pnTree);
    treeBar->SetAlign(vcl::alTop);
    treeBar->SetShowCaptions(true);
    auto treeButton = [&](const char* caption, std::function<void()> run) {
        auto* b = new vcl::TRzToolButton(this);
        b->SetParent(treeBar);
        b->SetCaption(caption);
        b->SetHint(caption);
        b->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
        return b;
    };
    btnNewGroup = treeButton("Создать новую группу материалов", [this] { CreateGroup(); });
    btnDeleteGroup = treeButton("Удалить группу материалов", [this] { DeleteGroup(); });
    lbSplit = new vcl::TRzLabel(this);
    lbSplit->SetParent(pnTree);
    lbSplit->SetAlign(vcl::alTop);
    lbSplit->SetCaption("Горизонтально");
    lbSplit->OnClick = [this](vcl::TObject*) {
        horizontal_ = !horizontal_;
        ApplySplitOrientation();
    };
    Tree = new vcl::TTreeView(this);
    Tree->SetParent(pnTree);
    Tree->SetAlign(vcl::alClient);
    Tree->SetImages(Pictures);
    // Runs on a click and on the release of any key, when the selection has already moved. A node
    // selected by code loads nothing, because no selection event is connected.
    auto showGroup = [this] {
        if (listLayout_) return; // the hidden tree does nothing
        if (vcl::TTreeNode* node = Tree->Selected()) lbListCaption->SetCaption(node->Text());
        LoadMaterials();
    };
    Tree->OnClick = [showGroup](vcl::TObject*) { showGroup(); };
    Tree->OnKeyUp = [showGroup](vcl::TObject*, int&, vcl::TShiftState) { showGroup(); };

    lbListCaption = new vcl::TRzLabel(this);
    lbListCaption->SetParent(this);
    lbListCaption->SetAlign(vcl::alTop);
    lbListCaption->SetCaption("Список");
    Grid = new vcl::TDBGridEh(this);
    Grid->SetParent(this);
    Grid->SetAlign(vcl::alClient);
    Grid->SetDataSource(dsList_.get());
    Grid->SetReadOnly(true);
    Grid->SetSortLocal(true);
    // The six columns from SS to NameMaterial stay in place while the rest scroll sideways; a
    // column added among them moves that border.
    Grid->SetFrozenCols(6);
    Grid->SetOptionsEh(Grid->OptionsEh() | vcl::dghIncSearch);
    struct Column {
        const char* field;
        const char* title;
        bool visible;
    };
    // The marks in SS and SGS2 are not taken from those fields: CellPicture reads SSEE and isinet.
    // Hiding isauto does not affect RowColor either, which reads the dataset and not the column.
    for (const Column& c :
         {Column{"SS", " ", true}, Column{"SGS2", "Интернет-магазин", true},
          Column{"ID_SVC_MATERIALS_COMB", "Код группы", true},
          Column{"ID_SVC_MATERIALS", "ID материала (справочно)", true},
          Column{"CodeMaterial", "Материал|Код", true}, Column{"NameMaterial", "Материал|Наименование", true},
          Column{"NameEdism", "Материал|Ед.измерения", true},
          Column{"PRICE_MATERIALS", "Цена за 1 ед.изм.", true}, Column{"isauto", "Наценка| ", false},
          Column{"pcadd", "Наценка|%", false},
          Column{"PRICERECOM", "Рекомендуемая производителем цена", true},
          Column{"ARTICUL", "Артикул", true}}) {
        vcl::TColumnEh& column = Grid->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetVisible(c.visible);
        column.SetTitleButton(true);
    }
    Grid->FindColumn("SGS2")->SetTitleOrientation(vcl::tohVertical);
    Grid->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                   vcl::TGridDrawState) { background = RowColor(background); };
    Grid->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol,
                                    vcl::TColumnEh* column, vcl::TGridDrawState state) {
        Grid->DefaultDrawColumnCell(rect, dataCol, column, state); // the cell, then its mark over it
        if (!column) return;
        const int picture = CellPicture(column->FieldName());
        if (picture >= 0)
            Quietly([&] {
                // Half of the 16 pixel picture is taken from the middle of the cell: between 100
                // and 120 the middle is 110, so the picture starts at 102 and ends at 118.
                Pictures->Draw(Grid->Canvas(), (rect.Left + rect.Right) / 2 - 8,
                               (rect.Top + rect.Bottom) / 2 - 8, picture);
            });
    };
    BuildGridMenu();
    Grid->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) {
            OpenUnitsAndPrices();
            // the reception's build refreshes the list itself
            if (build_ == TMaterialsVariantBuild::Steward) Quietly([&] { LoadMaterials(); });
        } else if (key == vcl::VK_INSERT || key == vcl::VK_F2) {
            // The reload stands here because OpenMaterialCard does not read the list again. It
            // follows however the window was closed, as the dialog's result is not looked at.
            OpenMaterialCard(key == vcl::VK_INSERT ? 1 : 2);
            Quietly([&] { LoadMaterials(); });
        }
    };
    StatusBar = new vcl::TStatusBar(this);
    StatusBar->SetParent(this);
    StatusBar->SetAlign(vcl::alBottom);
    lbHint = new vcl::TRzLabel(this);
    lbHint->SetParent(this);
    lbHint->SetAlign(vcl::alBottom);
    lbHint->SetCaption(
        "Установка цен - <ENTER>;   Вставка нового материала - <Ins>;  Редактирование названия - <F2>");
    lbHint->Font().SetColor(vcl::clRed);
    HintTimer = new vcl::TTimer(this);
    HintTimer->SetInterval(500);
    // Blinks the hint: half a second shown, half a second hidden.
    HintTimer->OnTimer = [this](vcl::TObject*) { lbHint->SetVisible(!lbHint->Visible()); };
    HintTimer->SetEnabled(true);
    spBegin = StatusBar->AddPanel("Действует с ", 160);
    spEnd = StatusBar->AddPanel("по:", 160);
    spStatus = StatusBar->AddPanel("Действующие", 120);
    // A double click counts only on the status panel; the two date panels ignore it.
    StatusBar->OnDblClick = [this](vcl::TObject*) {
        if (StatusBar->ClickedPanel() == spStatus->Index()) ToggleViewStatus();
    };
    // Comes last because it touches the tree panel, its split label and the three material
    // buttons, which must exist by then.
    ApplyLayout();
}

Tfr_MaterialsVariant::~Tfr_MaterialsVariant() {
    // The grid is a child component and outlives dsList_, which goes with the members of this
    // class, so it has to let go of the source first.
    Grid->SetDataSource(nullptr);
    Destroying();
}

void Tfr_MaterialsVariant::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_MaterialsVariant::OpenList(const std::string& sql) {
    // Kept before opening, so it holds the text of the last attempt even if Open raises an
    // exception.
    lastSQL_ = sql;
    list_->Close();
    list_->SetRemoteServer(server_);
    list_->SetProviderName("dsclAllMaterials");
    list_->SetCommandText(sql);
    list_->Open();
}

// Sends a batch that returns no rows. MakeProvider has to come first, since the dataset finds the
// provider by its name with "ds" in front: clDlpFty is addressed as dsclDlpFty.
void Tfr_MaterialsVariant::Exec(const std::string& provider, const std::string& sql) {
    work_->MakeProvider(provider);
    data::TClientDataSet ds;
    ds.SetRemoteServer(server_);
    ds.SetProviderName("ds" + provider);
    ds.SetCommandText(sql);
    ds.Execute(); // errors go to the program's error message
}

// Gives empty text when the list is closed or has no rows, so callers need no check of their own:
// StrToIntDef turns it into their default, and DeleteMaterial stops on it.
std::string Tfr_MaterialsVariant::RowText(const char* field) const {
    std::string text;
    Quietly([&] {
        if (list_->Active() && !list_->IsEmpty()) text = list_->FieldByName(field).AsString();
    });
    return text;
}

// The list layout has no group to work in, so the tree goes together with the buttons that add,
// edit and delete a material. The split is applied only when the tree is visible.
void Tfr_MaterialsVariant::ApplyLayout() {
    pnTree->SetVisible(!listLayout_);
    for (vcl::TRzToolButton* b : {btnAdd, btnEdit, btnDelete})
        b->SetVisible(!listLayout_);
    if (!listLayout_) ApplySplitOrientation();
}

void Tfr_MaterialsVariant::ApplySplitOrientation() {
    // The label names the present orientation, not the one a click would bring. The alignment is
    // set before the size, because a left panel uses its width and a top panel its height.
    if (horizontal_) {
        pnTree->SetAlign(vcl::alLeft);
        // Multiplied before dividing, as 30 / 100 would be 0 in integers: a frame 1000 wide gives
        // the tree 300.
        pnTree->SetWidth(Width() * 30 / 100);
        lbSplit->SetCaption("Горизонтально");
    } else {
        pnTree->SetAlign(vcl::alTop);
        pnTree->SetHeight(Height() * 30 / 100);
        lbSplit->SetCaption("Вертикально");
    }
}

void Tfr_MaterialsVariant::ToggleLayout() {
    listLayout_ = !listLayout_;
    ApplyLayout();
    if (listLayout_) {
        LoadMaterials();
    } else {
        // Only the tree is rebuilt here; the list keeps the rows of the other layout until a group
        // is clicked.
        LoadGroupTree();
    }
}

void Tfr_MaterialsVariant::ToggleViewStatus() {
    // The text goes straight into the SQL of LoadMaterials. "0" does not ask for rows with SSEE=0;
    // it drops the condition, so materials in force and not in force are listed together.
    status_ = status_ == "1" ? "0" : "1";
    spStatus->SetText(status_ == "1" ? "Действующие" : "Весь список");
    LoadMaterials();
}

// The key travels in the node's data pointer, put there by LoadGroupLevel; going through intptr_t
// keeps the conversion valid where pointers are wider than int. No node gives -1.
int Tfr_MaterialsVariant::NodeKey(const vcl::TTreeNode* node) const {
    return node ? static_cast<int>(reinterpret_cast<std::intptr_t>(node->Data())) : -1;
}

void Tfr_MaterialsVariant::LoadMaterials() {
    // Applied again at each load, so the tree panel's 30 percent is measured from the frame's
    // present size and not from the one it had in the constructor.
    ApplyLayout();
    units_->Close();
    units_->SetRemoteServer(server_);
    units_->SetProviderName("dsclEdism");
    units_->SetCommandText("SELECT * FROM AA_D_EDISMLIST");
    units_->Open();
    if (listLayout_) {
        OpenList(status_ == "1"
                     ? "SELECT * FROM VV_SVC_MATERIALS_COMB WHERE SSEE=" + status_ + " ORDER BY NameMaterial"
                     : "SELECT *   FROM VV_SVC_MATERIALS_COMB ORDER BY NameMaterial");
        return;
    }
    vcl::TTreeNode* node = Tree->Selected();
    if (!node) {
        list_->Close(); // no group chosen: nothing listed
        return;
    }
    // The key is compared with the direct parent only, so materials of subgroups are not listed.
    // For group 57 and status "1" the condition reads SSEE=1 AND ID_SVC_MATERIALS_P=57.
    const std::string key = std::to_string(NodeKey(node));
    // the blank before AND, which the status needs to stay a number
    OpenList(status_ == "1" ? "SELECT * FROM VV_SVC_MATERIALS_COMB WHERE SSEE=" + status_ +
                                  " AND ID_SVC_MATERIALS_P=" + key + " ORDER BY NameMaterial"
                            : "SELECT * FROM VV_SVC_MATERIALS_COMB WHERE ID_SVC_MATERIALS_P=" + key +
                                  " ORDER BY NameMaterial");
}

void Tfr_MaterialsVariant::LoadGroupTree() {
    vcl::Screen->SetCursor(vcl::crHourGlass);
    Tree->Items().Clear();
    // Quietly stands between the two cursor changes so that a failed read does not skip the second
    // and leave the hourglass on; the tree then holds the levels read so far.
    Quietly([&] { LoadGroupLevel(nullptr); });
    vcl::Screen->SetCursor(vcl::crDefault);
}

// Builds the tree depth first with one query for each group: a level is read, then each of its
// rows becomes a node and is asked for its own children. A group without children ends the
// recursion with an empty level.
void Tfr_MaterialsVariant::LoadGroupLevel(vcl::TTreeNode* parent) {
    data::TClientDataSet level;
    level.SetRemoteServer(server_);
    level.SetProviderName("dsclDONL");
    // The top level needs IS NULL, because in SQL a comparison with NULL by = matches no row. The
    // condition on Kind keeps rows of other kinds out of the tree.
    level.SetCommandText("SELECT * FROM SVC_MATERIALS WHERE " +
                         (parent ? " ID_SVC_MATERIALS_P=" + std::to_string(NodeKey(parent))
                                 : std::string(" (ID_SVC_MATERIALS_P IS NULL) ")) +
                         " AND  ((Kind=0) OR (Kind IS NULL)) ORDER BY NameMaterial  ");
    level.Open();
    // the rows first: each child's own level reopens the shared provider
    std::vector<std::pair<int, std::string>> rows;
    for (level.First(); !level.Eof(); level.Next())
        rows.emplace_back(level.FieldByName("ID_SVC_MATERIALS").AsInteger(),
                          level.FieldByName("NameMaterial").AsString());
    for (const auto& [key, name] : rows) {
        vcl::TTreeNode* node = Tree->Items().AddChildObject(
            parent, name, reinterpret_cast<void*>(static_cast<std::intptr_t>(key)));
        // These are positions in Pictures and have to agree with the squares coloured in the
        // constructor.
        node->SetImageIndex(2);
        node->SetSelectedIndex(1);
        LoadGroupLevel(node);
    }
}

// Runs at each change of the text and searches the whole view for materials in force, whatever
// group or status is chosen. Empty text lists all of those, not the group's rows.
void Tfr_MaterialsVariant::Search() {
    const std::string text = edSearch->Text();
    if (text.empty()) {
        OpenList("select * from VV_SVC_MATERIALS_COMB WHERE SSEE=1\r\nORDER BY NAMEMATERIAL \r\n");
        return;
    }
    const std::string like = LikeText(text);
    // Codes are tried by their beginning first; names are searched anywhere, and only when no code
    // fits. Typing 12 asks for codes like '12%', then for names like '%12%'.
    OpenList("select * from VV_SVC_MATERIALS_COMB WHERE SSEE=1\r\n AND CodeMaterial like '" + like +
             "%'\r\nORDER BY CodeMaterial \r\n");
    if (list_->IsEmpty())
        OpenList("select * from VV_SVC_MATERIALS_COMB WHERE SSEE=1\r\n AND NameMaterial like '%" + like +
                 "%'\r\nORDER BY NameMaterial \r\n");
}

void Tfr_MaterialsVariant::OpenMaterialCard(int mode) {
    vcl::TForm window(this);
    // The window owns the card and frees it when it leaves this method, so the card is never
    // deleted by hand.
    auto* card = new Tfr_EditNameOfMateriala(&window);
    card->SetServer(server_);
    // Server and clinic are set before the card is opened. Mode 2 without a current row passes the
    // same -1 as mode 1.
    card->idglobal_Clinic = work_->GetClinicID();
    // the material's own row, by its integer key
    card->OpenByMaterialId(mode == 1 ? -1 : rtl::StrToIntDef(RowText("ID_SVC_MATERIALS"), -1));
    ShowDialog(window);
}

void Tfr_MaterialsVariant::OpenUnitsAndPrices() {
    if (build_ == TMaterialsVariantBuild::Frontdesk) {
        EditUnitsAndPrices();
        return;
    }
    // Without a current row the material's key is passed as 0.
    if (UnitsAndPrices) UnitsAndPrices(*this, rtl::StrToIntDef(RowText("ID_SVC_MATERIALS"), 0));
}

void Tfr_MaterialsVariant::EditUnitsAndPrices() {
    // The editor comes from a factory set from outside; without the factory, or without a window
    // from it, nothing is opened or written.
    if (!MakeUnitsEditor) return;
    TUnitsEditor editor = MakeUnitsEditor(*this);
    if (!editor.Window) return;
    ShowDialog(*editor.Window);
    // what the editor left pending (a deletion by "Удалить", a row still being edited) is written now
    bool failed = false;
    if (editor.Combinations && editor.Combinations->Active()) {
        try {
            // The -1 sets no limit on errors, so one refused row does not stop the others from
            // being written; the result is the number of refused rows. An exception counts as a
            // failure as well.
            failed = editor.Combinations->ApplyUpdates(-1) > 0;
        } catch (const rtl::Exception&) {
            failed = true;
        }
    }
    if (failed) {
        vcl::MessageDlg("Ошибка записи в единицы измерения при материале", vcl::mtError, vcl::mbOK);
    } else {
        // Read before the reload below, which may change the current row. A material without a
        // link gives empty text, the conversion fails and no recalculation is asked for.
        const std::string link = RowText("ID_SVC_MATERIALS_COMB");
        std::int64_t id = 0;
        if (server_ && rtl::TryStrToInt64(link, id))
            Quietly([&] {
                rtl::Variant status;
                // The server writes its status into the variable passed by reference; it is not
                // read here.
                server_->AppServer()->Call("RecalcPriceServicePrMat", {static_cast<int>(id), com::ByRef(status)});
            });
    }
    // Reloads after a failure too, so the grid shows what the database really holds.
    Quietly([&] { LoadMaterials(); });
    editor.Window.reset();
}

void Tfr_MaterialsVariant::CreateGroup() {
    vcl::TTreeNode* node = Tree->Selected();
    if (!node) return;
    // The new group becomes a sibling of the selected one, or a child when a top-level group is
    // selected, so no top-level group is made here. With group 11 under top-level group 10,
    // selecting either gives parent 10.
    vcl::TTreeNode* parent = node->Parent() ? node->Parent() : node;
    const std::string name = vcl::InputBox("Новая группа материалов", "Наименование:", "");
    // Cancelling the box gives back its empty default, so it ends here just as an empty name does.
    if (name.empty()) return;
    Exec("clDlpFty",
         "declare @idglobal_Clinic uniqueidentifier;\r\nset @idglobal_Clinic=dbo.getClinicID();\r\n"
         "exec dbo.prsys_admin_materials_AddNewDetailGroupMaterials @idglobal_Clinic," +
             TmySQL_Work::QuotedN(name) + ",NULL," + std::to_string(NodeKey(parent)) + ";\r\n");
    // The whole tree is read again, since Exec gives back no key from which a single node could be
    // added.
    LoadGroupTree();
}

void Tfr_MaterialsVariant::DeleteGroup() {
    vcl::TTreeNode* node = Tree->Selected();
    if (!node || !node->Parent()) return; // a top-level group is not deleted here
    if (vcl::MessageDlg("Вы действительно хотите удалить каталог материалов?", vcl::mtWarning,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    // the database refuses a group that still holds groups or materials
    Exec("clDlpFty", "exec [dbo].[prsys_admin_material_DellGroupMaterials] " + std::to_string(NodeKey(node)) +
                         ",dbo.getClinicID();\r\n");
    LoadGroupTree();
}

void Tfr_MaterialsVariant::DeleteMaterial() {
    // The key is taken before the question and later passed through StrToIntDef, so only a whole
    // number reaches the text of the batch.
    const std::string id = RowText("ID_SVC_MATERIALS");
    if (id.empty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить материал?", vcl::mtWarning, vcl::mbYesNo) !=
        vcl::mrYes)
        return;
    Exec("clDelMatSvsr",
         "declare @idglobal_Clinic uniqueidentifier;\r\nset @idglobal_Clinic=dbo.getClinicID();\r\n"
         "exec dbo.pr_repl_DeleteSVC_MATERIALS " +
             std::to_string(rtl::StrToIntDef(id, 0)) + ",@idglobal_Clinic;\r\n");
    Quietly([&] { LoadMaterials(); });
}

void Tfr_MaterialsVariant::ShowPeriod() {
    spBegin->SetText("Действует с " + RowText("DTBEG"));
    spEnd->SetText("по: " + RowText("DTEND"));
}

// The second check overrides the first, so a row with an automatic mark-up has kAutoColor even
// when it has no link. Each check has its own Quietly, so a field that cannot be read costs only
// its own colour.
vcl::TColor Tfr_MaterialsVariant::RowColor(vcl::TColor base) const {
    vcl::TColor color = base;
    if (!list_->Active() || list_->IsEmpty()) return color;
    Quietly([&] {
        if (list_->FieldByName("ID_SVC_MATERIALS_COMB").IsNull()) color = kNoLinkColor;
    });
    Quietly([&] {
        if (list_->FieldByName("isauto").AsBoolean()) color = kAutoColor;
    });
    return color;
}

// The result is an index into Pictures, and -1 tells the draw handler to add nothing. The two
// marks work in opposite ways: SS is marked when SSEE is false, SGS2 when isinet is true.
int Tfr_MaterialsVariant::CellPicture(const std::string& field) const {
    int picture = -1;
    if (!list_->Active() || list_->IsEmpty()) return picture;
    Quietly([&] {
        if (field == "SS" && !list_->FieldByName("SSEE").AsBoolean())
            picture = kPicNotInForce;
        else if (field == "SGS2" && list_->FieldByName("isinet").AsBoolean())
            picture = kPicShop;
    });
    return picture;
}

void Tfr_MaterialsVariant::BuildGridMenu() {
    pmGrid = new vcl::TPopupMenu(this);
    // An empty action gives a disabled item, which keeps its place and caption in the menu.
    auto item = [this](const char* caption, std::function<void()> run) {
        auto* it = new vcl::TMenuItem(this);
        it->SetCaption(caption);
        if (run)
            it->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
        else
            it->SetEnabled(false); // no window of its own
        pmGrid->Items()->Add(it);
        return it;
    };
    item("История поступления материала", [this] { ShowReceiptsHistory(); });
    item("Варианты закупки в единицах измерения", nullptr);
    item("График распределения закупок между поставщиками", nullptr);
    item("График продажи материала на клиентов (на основании счетов)", [this] { ShowSalesChart(); });
    pmGrid->Items()->Add(vcl::NewLine(this));
    item("Импорт материалов из Excel файла",
         [this] { OpenMaterialsImport(this, server_, work_->Login, ShowDialog); });
    Grid->SetPopupMenu(pmGrid);
}

// Compares whole captions of the menu's top level, disabled items included; a changed caption in
// BuildGridMenu makes this return nullptr.
vcl::TMenuItem* Tfr_MaterialsVariant::GridMenuItem(const std::string& caption) const {
    vcl::TMenuItem* root = pmGrid->Items();
    for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Caption() == caption) return root->Items(i);
    return nullptr;
}

void Tfr_MaterialsVariant::ShowReceiptsHistory() {
    vcl::TForm window(this);
    auto* history = new Tfr_histmaterbay(&window);
    history->SetServer(server_);
    // Both keys have to be set before LoadData. The names differ in letter case from those used
    // elsewhere, which counts on field look-ups ignoring case.
    history->UnitKey = RowText("id_edism");
    history->MaterialKey = RowText("id_svc_Materials");
    history->LoadData();
    ShowDialog(window);
}

void Tfr_MaterialsVariant::ShowSalesChart() {
    vcl::TForm window(this);
    window.SetCaption("График продажи материала на клиентов (на основании счетов)");
    window.SetPosition(vcl::poMainFormCenter);
    auto* chart = new Tfr_graf_rashod_materiala(&window);
    chart->SetServer(server_);
    // Keys that are missing or not numeric become 0, and the title is then built from whatever
    // texts the row gives. Keys and title are set before the chart is loaded.
    chart->MaterialKey = rtl::StrToIntDef(RowText("ID_SVC_MATERIALS"), 0);
    chart->UnitKey = rtl::StrToIntDef(RowText("ID_EDISM"), 0);
    chart->SetTitle(RowText("NameMAterial") + " " + RowText("NameEdism"));
    chart->LoadChart();
    ShowDialog(window);
}

} // namespace common
