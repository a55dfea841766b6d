// The pages of a visit document from the kind's stored layouts: the left menu of groups and page items, a
// tab sheet per page with its scrollable panel, the binding of the layout's controls to the data row and to
// the kind's reference books, F3 on look-ups, the input assistant of memos and the required fields.

#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "modules/clientcards/documents/DocumentHooks.h"

#include "common/documents/LayoutClasses.h"
#include "common/documents/Tfr_newVidRecomendation.h"
#include "common/documents/Tmkrt_CatalogEditDocumenta.h"
#include "common/entry/RefBooks.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <exception>
#include <charconv>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// Marks both an empty required editor and the tab of its page; a tab with nothing missing goes
// back to clBtnFace.
constexpr vcl::TColor kRequiredColour = 255;

void ErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

// The match is exact and case-sensitive, so a control class counts only when its own class name is
// listed; being derived from a listed class is not enough.
bool IsOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

} // namespace

// ---- the page's scroll bar and sheet

TPageScrollBar::TPageScrollBar(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
    SetWidth(17);
}

// The position is forced into the range before it is compared: with a range of 0 to 120, a request
// for 130 becomes 120. If the bar already stands there, the method returns without an event, so
// OnChange runs only on a real move.
void TPageScrollBar::SetPosition(int v) {
    // std::clamp needs a lower bound no greater than the upper one, so the upper bound is raised
    // to min_ when the two setters have left max_ below it.
    v = std::clamp(v, min_, std::max(min_, max_));
    if (v == position_) return;
    position_ = v;
    if (OnChange) OnChange(this);
}

// Index and Caption must be set before this call, because they are copied into the sheet here. The
// handlers capture this page's address, so the page may not move in memory; Tmkrt_DocumentPages
// holds its pages through pointers, which keeps the address steady while its vector grows. The
// panels get no parent yet; ReadPageLayout does that.
void Tmkrt_DocumentPage::AddSheet(vcl::TPageControl& pages) {
    TabSheet = new vcl::TTabSheet(&pages);
    TabSheet->SetPageControl(&pages);
    TabSheet->SetCaption(Caption);
    TabSheet->SetTag(Index);
    OuterPanel = new vcl::TPanel(TabSheet);
    OuterPanel->OnResize = [this](vcl::TObject*) { UpdateScrollBar(); };
    ScrollBar = new TPageScrollBar(TabSheet);
    ScrollBar->SmallChange = 10;
    ScrollBar->LargeChange = 50;
    ScrollBar->OnChange = [this](vcl::TObject*) {
        // Scrolling shifts the whole inner panel upwards under the outer one: position 120 gives a
        // top of -120. The test is there because the inner panel is created only after this
        // handler is set.
        if (InnerPanel) InnerPanel->SetTop(-ScrollBar->Position());
    };
    OuterPanel->OnMouseWheel = [this](vcl::TObject*, vcl::TShiftState, int delta, vcl::TPoint, bool& handled) {
        // Each wheel event moves 5 units whatever the size of delta; a negative delta scrolls
        // down. SetPosition stops the movement at both ends.
        ScrollBar->SetPosition(ScrollBar->Position() + (delta < 0 ? 5 : -5));
        handled = true;
    };
    InnerPanel = new vcl::TPanel(TabSheet);
}

// Runs on a resize of the outer panel and after a layout is read. The range is the part of the
// inner panel that does not fit: an outer height of 400 and an inner height of 520 give 0 to 120.
void Tmkrt_DocumentPage::UpdateScrollBar() {
    try {
        if (!OuterPanel || !InnerPanel || !ScrollBar) return;
        if (OuterPanel->Height() < InnerPanel->Height()) {
            ScrollBar->SetMin(0);
            ScrollBar->SetMax(InnerPanel->Height() - OuterPanel->Height());
            ScrollBar->SetVisible(true);
        } else {
            ScrollBar->SetVisible(false);
            // Going back to 0 fires OnChange if the page was scrolled, which returns the inner
            // panel to the top; otherwise its upper part would stay out of reach with the bar
            // hidden.
            ScrollBar->SetPosition(0);
        }
    } catch (const std::exception&) {
    }
}

// Index is the page's place in the list. It also serves as the tag of the tab sheet and of the
// menu item, so pages must keep their order once added. The returned reference stays valid when
// more pages are added.
Tmkrt_DocumentPage& Tmkrt_DocumentPages::Add() {
    pages_.push_back(std::make_unique<Tmkrt_DocumentPage>());
    pages_.back()->Index = static_cast<int>(pages_.size()) - 1;
    return *pages_.back();
}

// The count is of controls, not fields: two editors bound to the same NULL field add 2. Section
// pages always count 0, as only pages of Kind 0 with an inner panel are searched.
void Tmkrt_DocumentPages::MarkRequiredFields() {
    for (auto& page : pages_) {
        int count = 0;
        if (page->Kind == 0 && page->InnerPanel) {
            vcl::TPanel& inner = *page->InnerPanel;
            for (const std::string& name : RequiredNames)
                for (int i = 0; i < inner.ComponentCount(); ++i) {
                    vcl::TComponent* c = inner.Components(i);
                    if (!IsOneOf(c->ClassName(), {"TcxDBTextEdit", "TcxDBMemo", "TcxDBCheckBox", "TcxDBLookupComboBox"}))
                        continue;
                    auto* bound = dynamic_cast<vcl::TDBControlLink*>(c);
                    if (!bound || bound->DataField() != name) continue;
                    const data::TField* field = bound->Field();
                    // Only NULL counts as empty. A control whose field cannot be found in its data
                    // set is passed over.
                    if (field && field->IsNull()) {
                        static_cast<vcl::TControl*>(c)->SetColor(kRequiredColour);
                        ++count;
                    }
                }
        }
        // Tab and menu item are touched only when the count differs from the last marking.
        // EmptyCount starts at 0, so a page that never lacked anything keeps its first look.
        if (count != page->EmptyCount) {
            page->EmptyCount = count;
            if (page->TabSheet) page->TabSheet->SetColor(count > 0 ? kRequiredColour : vcl::clBtnFace);
            if (page->MenuItem) page->MenuItem->SetImageIndex(count > 0 ? 0 : -1);
        }
    }
}

// ---- the menu and the pages

void Tmkrt_Document::LoadConteiner_oldSystem_Document() {
    // Kinds of the second version get their pages through LoadConteiner_newSystem_Document, so
    // nothing is built for them here.
    if (FormVersion != 1) return;
    try {
        Load_Left_Menu_of_Document();
        CreateDirectionsForm();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("Load_Left_Menu_of_Document->") + e.what());
    }
}

// An empty layout returns before the panels get a parent, so the tab sheet stays blank. Placing
// the panels and reading the stream have separate guards: a failure in the first is shown and the
// stream is still read.
void Tmkrt_Document::ReadPageLayout(Tmkrt_DocumentPage& page, const std::string& layout) {
    if (layout.empty()) return;
    try {
        page.OuterPanel->SetParent(page.TabSheet);
        page.OuterPanel->SetAlign(vcl::alClient);
        page.ScrollBar->SetParent(page.OuterPanel);
        page.ScrollBar->SetAlign(vcl::alRight);
        page.InnerPanel->SetParent(page.OuterPanel);
    } catch (const std::exception& e) {
        ErrorBox(page.Caption + " : " + e.what());
    }
    try {
        common::ReadLayout(layout, page.InnerPanel, common::DocumentLayoutClasses());
        // Taken after reading, because the stream is read into the inner panel itself and may set
        // its colour; the outer panel then matches it in the area the layout does not cover.
        page.OuterPanel->SetColor(page.InnerPanel->Color());
        // Auto-sizing must come before UpdateScrollBar, which compares the panel's height with the
        // outer panel's to decide whether a bar is needed.
        page.InnerPanel->SetAutoSize(true);
        page.UpdateScrollBar();
    } catch (const std::exception& e) {
        ErrorBox(page.Caption + " : " + e.what());
    }
}

// Two levels of one table make the menu: rows whose idf_p is the kind's KindGuid are groups, and
// rows whose idf_p is a group's idf are its pages. The reference books are loaded first because
// binding the controls looks them up by type and key. The nested guards name the step that failed
// and let the remaining pages load.
void Tmkrt_Document::Load_Left_Menu_of_Document() {
    pageControl_->OnChange = [this](vcl::TObject* sender) { PagesChange(sender); };
    groupBar_->ClearGroups();
    LoadSpravochniks();
    data::TClientDataSet groups;
    OpenProvided(groups, "cllerderfer",
                 "select [idf], [namef], [isdefault] from cfg_mkn_newmodel where idf_p=" +
                     TmySQL_Work::Quoted(KindGuid) + " order by id");
    for (groups.First(); !groups.Eof(); groups.Next()) {
        vcl::TGroupBarGroup& group = groupBar_->AddGroup(groups.FieldByName("namef").AsString());
        group.SetEnabled(true);
        group.SetVisible(true);
        data::TClientDataSet rows;
        OpenProvided(rows, "cldetfgwsas",
                     "select * from cfg_mkn_newmodel where idf_p=" +
                         TmySQL_Work::Quoted(groups.FieldByName("idf").AsString()) + " order by id");
        for (rows.First(); !rows.Eof(); rows.Next()) {
            Tmkrt_DocumentPage* page = nullptr;
            try {
                page = &pages_.Add();
                // The page's index travels with the menu item; PageItemClick reads it back from
                // the item's tag to find the page.
                vcl::TGroupBarItem& item = group.AddItem(rows.FieldByName("namef").AsString(), -1, page->Index);
                vcl::TGroupBarItem* clicked = &item;
                item.OnClick = [this, clicked](vcl::TObject*) { PageItemClick(clicked); };
                page->MenuItem = &item;
                page->Caption = rows.FieldByName("namef").AsString();
                page->Code = rows.FieldByName("idf").AsString();
                page->Kind = 0;
                try {
                    page->AddSheet(*pageControl_);
                    try {
                        std::string layout;
                        try {
                            // If this read fails, the layout stays empty and ReadPageLayout
                            // returns at once; the page keeps its tab and menu item, so the
                            // indexes of later pages do not change.
                            layout = rows.FieldByName("dfmsee").AsBytes();
                        } catch (const std::exception& e) {
                            ErrorBox(page->Caption + " ЫЫЫ : " + e.what());
                        }
                        ReadPageLayout(*page, layout);
                        try {
                            BindLayoutControls(*page->InnerPanel);
                        } catch (const std::exception& e) {
                            vcl::ShowMessage(std::string("GLOBAL_DATASET_LINK->") + e.what());
                        }
                    } catch (const std::exception& e) {
                        vcl::ShowMessage(std::string("S_mem.ReadComponentRes->") + e.what());
                    }
                } catch (const std::exception& e) {
                    vcl::ShowMessage(std::string("AddSheet(self._Pages)->") + e.what());
                }
                const data::TField& isDefault = rows.FieldByName("isdefault");
                // Uses the same path as a user's click, so the active tab and the caption label
                // change together. When several rows are marked as default, the last one stays
                // active.
                if (!isDefault.IsNull() && isDefault.AsBoolean()) PageItemClick(page->MenuItem);
            } catch (const std::exception& e) {
                vcl::ShowMessage(e.what());
            }
        }
    }
    try {
        // Guarded on its own, so a failure in the sections still lets the list of required fields
        // load below.
        Load_Dopolnitelnoe_menu();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("Load_Dopolnitelnoe_menu()->") + e.what());
    }
    try {
        LoadListObyzFields();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("LoadListObyzFields()->") + e.what());
    }
}

// An item without a valid page index is ignored. Kind 4 needs more than a change of tab: its
// recommendations frame is asked to show its edit page on every click, not just once at loading.
void Tmkrt_Document::PageItemClick(vcl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TGroupBarItem*>(sender);
    if (!item) return;
    const int index = static_cast<int>(item->Tag());
    if (index < 0 || index >= pages_.Count()) return;
    Tmkrt_DocumentPage& page = pages_.GetItem(index);
    // The sheet is missing when its creation failed while the menu was built; the caption still
    // follows the click.
    if (page.TabSheet) pageControl_->SetActivePage(page.TabSheet);
    captionLabel_->SetCaption(page.Caption);
    if (page.Kind != 4) return;
    try {
        if (auto* recommendations = dynamic_cast<common::Tfr_newVidRecomendation*>(page.Frame))
            recommendations->ShowRecomEditPage();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("LoadData_Aboute_Recomendations->") + e.what());
    }
}

// Keeps the label right when the user switches by the tabs instead of the menu. The tab's caption
// is the page's caption, so both ways show the same text.
void Tmkrt_Document::PagesChange(vcl::TObject*) {
    if (vcl::TTabSheet* active = pageControl_->ActivePage()) captionLabel_->SetCaption(active->Caption());
}

// ---- reference books

void Tmkrt_Document::LoadSpravochniks() {
    data::TClientDataSet list;
    sqlWork_->OpenQuery("exec dbo.pr_cl_doc_getlist_spravoch_of_documents " + TmySQL_Work::Quoted(DocKind),
                        "clselfListSPR", list);
    if (sqlWork_->ErrorCount() > 0) sqlWork_->ShowErrors();
    if (!list.Active()) return;
    int n = 0;
    for (list.First(); !list.Eof(); list.Next()) {
        ++n;
        const std::string name = std::to_string(n);
        Tmkrt_Document_Spravochnik& book = spravochniks_.Add(name);
        book.SprType = list.FieldByName("typespr").AsInteger();
        std::string query;
        // Type 0 reads a whole table named by the row. Any other type shares one table of values,
        // from which only the rows with the book's IDSPR are taken.
        if (book.SprType == 0) {
            book.TableName = list.FieldByName("tablenam").AsString();
            book.Key = list.FieldByName("HH_SPR").AsString();
            query = " SELECT * FROM " + book.TableName;
        } else {
            book.Key = list.FieldByName("IDSPR").AsString();
            query = "SELECT * FROM dbo.cfg_MKUSER_SPRVAL WHERE IDSPR=" + TmySQL_Work::Quoted(book.Key);
        }
        sqlWork_->OpenQuery(query, "dsclspTs" + name, *book.Data);
        if (sqlWork_->ErrorCount() > 0) sqlWork_->ShowErrors();
        // a second-version kind's catalogue keeps its own record of the same book
        if (!Catalogue || FormVersion != 2) continue;
        // Added under the same number and in the same order as the document's own book;
        // CloseSpravochniks relies on this when it pairs the two lists by index.
        common::TDocSpravochnik* pagesBook = Catalogue->Spravochniks().Add(name);
        pagesBook->Kind = book.SprType;
        pagesBook->Name = book.Key;
        pagesBook->TableName = book.TableName;
        sqlWork_->OpenQuery(query, "dsclspTs" + name, *pagesBook->DataSet);
        if (sqlWork_->ErrorCount() > 0) sqlWork_->ShowErrors();
    }
}

void Tmkrt_Document::CloseSpravochniks() {
    for (int i = 0; i < spravochniks_.Count(); ++i) {
        data::TClientDataSet& data = *spravochniks_.Items(i).Data;
        const std::string provider = data.ProviderName();
        data.Close();
        // Drops the two leading characters, so dsclspTs3 is passed on as clspTs3. The length test
        // keeps out names with nothing left after the cut.
        if (provider.size() > 2) sqlWork_->DropProvider(provider.substr(2));
        // The catalogue's list may be shorter, since LoadSpravochniks fills it only for
        // second-version kinds; the count is checked before the matching book is closed.
        if (Catalogue && i < Catalogue->Spravochniks().Count()) Catalogue->Spravochniks().GetItem(i)->DataSet->Close();
    }
}

// The outputs are cleared first, so a field without a setting gives an empty key and type 0. Only
// the first row found is used, and HH_SPR wins if both columns are filled. With HH_SPR NULL and
// IDSPR 12 the result is key 12, type 1.
void Tmkrt_Document::GetFieldSpravochnik(const std::string& kind, const std::string& field, std::string& key,
                                         int& type) {
    key.clear();
    type = 0;
    data::TClientDataSet ds;
    OpenProvided(ds, "clrontwer",
                 " SELECT * FROM cfg_MKUSER_GLOBAL  \r\n WHERE HH_NAMEFIELD=" + TmySQL_Work::Quoted(field) +
                     " AND HH_DOC_CODE=" + TmySQL_Work::Quoted(kind));
    if (ds.IsEmpty()) return;
    const data::TField& table = ds.FieldByName("HH_SPR");
    const data::TField& user = ds.FieldByName("IDSPR");
    if (!table.IsNull()) {
        key = table.AsString();
        type = 0;
    } else if (!user.IsNull()) {
        key = user.AsString();
        type = 1;
    }
}

// Turns a table book's number into the name the reference book editor is opened with; an unknown
// number gives an empty string.
std::string Tmkrt_Document::GetTableName(int number) {
    data::TClientDataSet ds;
    OpenProvided(ds, "clSave", "SELECT SS_NAME FROM cfg_AA_SS_TABLES WHERE SPR_CODE=" + std::to_string(number));
    return ds.IsEmpty() ? std::string() : ds.Fields()[0].AsString();
}

// ---- binding

void Tmkrt_Document::BindLayoutControls(vcl::TWinControl& root) {
    root.SetVisible(false);
    {
        vcl::TScreenCursorScope busy(vcl::crHourGlass);
        for (int i = 0; i < root.ComponentCount(); ++i)
            BindLayoutControl(*root.Components(i));
    }
    root.SetVisible(true);
}

// The items are a copy made once at binding; later changes to the book do not reach this combo
// box. Without a matching book or column the items are left as the layout set them.
void Tmkrt_Document::FillComboItems(vcl::TComponent& component, const std::string& field) {
    auto& combo = static_cast<vcl::TcxDBComboBox&>(component);
    std::string key;
    int type = 0;
    GetFieldSpravochnik(DocKind, field, key, type);
    Tmkrt_Document_Spravochnik* book = spravochniks_.Find(type, key);
    if (!book) return;
    data::TClientDataSet& data = *book->Data;
    if (!data.Active()) data.Open();
    // The book's column with the field's own name is preferred; a user-value book may lack it and
    // then supplies NAMESPRVAL.
    const data::TField* column = data.FindField(field);
    if (!column && type == 1) column = data.FindField("NAMESPRVAL");
    if (!column) return;
    std::vector<std::string> items;
    try {
        // The field object follows the data set's current row, so the same pointer gives a new
        // value at each step. If the walk fails, the values read so far are still used.
        for (data.First(); !data.Eof(); data.Next())
            items.push_back(column->AsString());
    } catch (const std::exception&) {
    }
    // Sorted by character codes, not by language rules; duplicates stay in the list.
    std::stable_sort(items.begin(), items.end());
    combo.SetItems(items);
}

// The class name decides the treatment, and a control of a class not named here is left as the
// layout made it. Memos also get the input assistant, combo boxes a fixed item list, and look-ups
// a live list source with F3.
void Tmkrt_Document::BindLayoutControl(vcl::TComponent& component) {
    const std::string cls = component.ClassName();
    auto* bound = dynamic_cast<vcl::TDBControlLink*>(&component);
    if (IsOneOf(cls, {"TcxDBTextEdit", "TcxDBCheckBox", "TcxDBImage", "TcxDBDateEdit", "TcxDBTimeEdit"})) {
        bound->SetDataSource(documentSource_.get());
    } else if (IsOneOf(cls, {"TcxDBMemo", "TRzDBMemo"})) {
        bound->SetDataSource(documentSource_.get());
        auto& memo = static_cast<vcl::TControl&>(component);
        memo.OnMouseUp = [this](vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
            MemoMouseUp(sender, static_cast<int>(button), shift, x, y);
        };
        memo.SetHint("Клавиша Ctrl + левая кнопка мыши активизируют окно Ассистента ввода");
        memo.SetShowHint(true);
    } else if (cls == "TcxDBComboBox") {
        bound->SetDataSource(documentSource_.get());
        try {
            FillComboItems(component, bound->DataField());
        } catch (const std::exception& e) {
            vcl::ShowMessage(e.what());
        }
    } else if (cls == "TcxDBLookupComboBox") {
        auto& lookup = static_cast<vcl::TcxDBLookupComboBox&>(component);
        try {
            try {
                lookup.SetDataSource(documentSource_.get());
            } catch (const std::exception& e) {
                // The failure is reported with an offer to list the fields the data row really
                // has, which shows whether the control's field is among them. Work then goes on
                // with the look-up's list.
                if (vcl::MessageDlg(std::string("Попытка связать с данными: ") + e.what() + "\rПоказать подробности?",
                                    vcl::mtError, vcl::mbYesNo) == vcl::mrYes) {
                    std::string names;
                    for (int i = 0; i < documentData_->FieldCount(); ++i)
                        names += documentData_->Fields()[i].FieldName() + "\r\n";
                    vcl::ShowMessage(names);
                    vcl::ShowMessage("Необходимо зайти в редактор документа и сформировать хранимые процедуры!");
                }
            }
            std::string key;
            int type = 0;
            GetFieldSpravochnik(DocKind, lookup.DataField(), key, type);
            // the binding's own type: a user-value book is bound like a table book
            if (Tmkrt_Document_Spravochnik* book = spravochniks_.Find(type, key)) {
                lookup.SetListSource(book->Source.get());
                try {
                    if (!book->Data->Active()) book->Data->Open();
                } catch (const std::exception& e) {
                    vcl::ShowMessage(e.what());
                }
                // Done even if the book could not be opened, as that failure has been caught just
                // above.
                book->Source->SetDataSet(book->Data.get());
            }
            // Set whether or not a book was found for the field, so F3 is handled on every bound
            // look-up.
            lookup.OnKeyUp = [this](vcl::TObject* sender, int& k, vcl::TShiftState shift) { LookupKeyUp(sender, k, shift); };
        } catch (const std::exception&) {
        }
    }
}

// F3 on a look-up finds the name of its reference book, opens the editor for it and then reloads
// the list.
void Tmkrt_Document::LookupKeyUp(vcl::TObject* sender, int& key, unsigned) {
    if (key != vcl::VK_F3) return;
    auto* lookup = dynamic_cast<vcl::TDBLookupComboBox*>(sender);
    if (!lookup) return;
    auto tableName = [this](const std::string& number) {
        int n = 0;
        const auto r = std::from_chars(number.data(), number.data() + number.size(), n);
        try {
            // The whole text must be a number: 12 passes, while 12a, a leading space or an empty
            // text raises the error, which the handler below turns into a message and an empty
            // name.
            if (number.empty() || r.ec != std::errc() || r.ptr != number.data() + number.size())
                throw rtl::EConvertError("'" + number + "' is not a valid integer value");
            return GetTableName(n);
        } catch (const std::exception&) {
            ErrorBox("Err GetTableName()");
            return std::string();
        }
    };
    std::string book;
    // A layout look-up gets its book from the field's setting: for type 0 the key is a number to
    // be turned into a table name, for type 1 the key itself is passed on. Other look-ups carry
    // the table number in their tag.
    if (lookup->ClassName() == "TcxDBLookupComboBox") {
        std::string spr;
        int type = 0;
        GetFieldSpravochnik(DocKind, lookup->DataField(), spr, type);
        book = type == 0 ? tableName(spr) : spr;
    } else {
        book = tableName(std::to_string(lookup->Tag()));
    }
    OpenReferenceBookEditor(book);
    if (data::TDataSource* list = lookup->ListSource())
        if (data::TDataSet* ds = list->DataSet()) {
            // Reopening fetches the rows again, so changes made in the editor can appear. A
            // look-up bound by BindLayoutControl uses the book's shared data set, so other
            // look-ups on the same book are reloaded too.
            ds->Close();
            ds->Open();
        }
}

void Tmkrt_Document::OpenReferenceBookEditor(const std::string& book) {
    common::CallRefBook(common::RefBookEntry::LoadSpravN_User, book, remoteServer_, UserId, "! Exception error: ");
}

void Tmkrt_Document::MemoMouseUp(vcl::TObject* sender, int, unsigned shift, int, int) {
    // Ctrl must be the only flag set; together with Shift or Alt nothing opens.
    if (shift != vcl::ssCtrl) return;
    auto* memo = dynamic_cast<vcl::TWinControl*>(sender);
    if (!memo || !assistant_) return;
    assistant_->SetCaption("Ассистент ввода данных");
    // Load takes no arguments, so the field, the kind and the server have to be set before it. One
    // assistant serves all memos, which is why these and the target are set anew on each click.
    assistant_->SetFieldName(common::LayoutDataField(*memo));
    assistant_->SetKindCode(DocKind);
    assistant_->SetRemoteServer(remoteServer_);
    assistant_->Load();
    assistant_->Show();
    assistant_->SetTarget(memo, memo->ClassName());
}

// ---- required fields

void Tmkrt_Document::LoadListObyzFields() {
    requiredFields_.clear();
    data::TClientDataSet ds;
    sqlWork_->OpenQuery("select HH_NAMEFIELD, iscontrol from cfg_mkuser_global\r\nwhere hh_doc_code=" +
                            TmySQL_Work::Quoted(DocKind) + "  ",
                        "cllokseeall", ds);
    if (sqlWork_->ErrorCount() > 0) sqlWork_->ShowErrors();
    if (ds.Active())
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const data::TField& control = ds.FieldByName("iscontrol");
            if (!control.IsNull() && control.AsBoolean()) requiredFields_.push_back(ds.FieldByName("HH_NAMEFIELD").AsString());
        }
    // The pages keep their own copy; a later change to requiredFields_ does not reach
    // MarkRequiredFields until it is copied again.
    pages_.RequiredNames = requiredFields_;
}

// Letter case is ignored here.
bool Tmkrt_Document::IsRequiredField(const std::string& name) {
    for (const std::string& r : requiredFields_)
        if (rtl::SameText(r, name)) return true;
    return false;
}

// Checks the data row itself, not the editors, so a required field counts even when no page shows
// it. A name without a column in the row is skipped, and with the row closed the answer is false.
bool Tmkrt_Document::HasEmptyRequiredFields() {
    if (!documentData_->Active()) return false;
    for (const std::string& name : requiredFields_)
        if (const data::TField* f = documentData_->FindField(name); f && f->IsNull()) return true;
    return false;
}

} // namespace clientcards
