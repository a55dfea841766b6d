// The price-tag frame: the list of materials with prices, the stored tag layout and the tag pages.

#include "common/rights/Tfr_CennikSEE.h"

#include "common/foundation/Elements.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "print/QuickRep.h"
#include "remote/Connections.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/ComponentStream.h"
#include "vcl/DataComponents.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Prints price tags: it loads a list of materials and a stored tag layout, then lays copies of
// that layout out on report pages. LoadMaterials fills list_, and LoadLabelLayout fills layout_
// and the tag measures, which must have happened before ShowTags. ShowTags copies the rows with a
// count into tmp_, creates the pages and calls PlaceTag once per tag while tmp_ stands on the
// tag's row. PlaceTag finds the cell from the running number and fills in the row's values. The
// pages live until the next run or the end of the frame.
constexpr const char* kCaption = "Печать ценников";
// Positions in layout_, which follow the component order of the stored template. 0 is the report,
// 1 the printable area, 2 the tag itself, 3 to 11 the labels, then the logo, the material code and
// the barcode. A template with another order would put values into the wrong elements.
constexpr int kFirstLabel = 3, kLogo = 12, kCode = 13, kBarcode = 14;

std::string Lines(std::initializer_list<std::string> lines) {
    return TmySQL_Work::Lines(lines);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TpanelFindMaterial

TpanelFindMaterial::TpanelFindMaterial(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    SetCaption("Подбор материалов");
    SetPanelSize(800, 600);
    // Created hidden; ShowFindPanel makes it visible and brings it to the front.
    SetVisible(false);
    SearchEdit = new Tmks_Edit(this);
    SearchEdit->SetName("edSearch");
    SearchEdit->SetParent(this);
    SearchEdit->SetCaption("Поиск материала:");
    SearchEdit->SetAlign(vcl::alTop);
}

// ---------------------------------------------------------------------------------------------------
// Tfr_CennikSEE

const std::vector<std::string>& Tfr_CennikSEE::LayoutClasses() {
    // Static because LoadLabelLayout hands the reader the address of this list and not a copy.
    static const std::vector<std::string> names = {"TPanel", "TRzPanel", "TGroupBox", "TRzGroupBox", "TQuickRep",
                                                   "TQRLabel", "TQRImage", "TQRBarcode"};
    return names;
}

const vcl::TMethodTable<Tfr_CennikSEE>& Tfr_CennikSEE::Methods() {
    // The names tie the events in the form file to methods of the frame, so renaming a key here
    // needs the same change in that file.
    static const vcl::TMethodTable<Tfr_CennikSEE> table{
        {"btnShowTemplateClick", &Tfr_CennikSEE::btnShowTemplateClick},
        {"btnShowTagsClick", &Tfr_CennikSEE::btnShowTagsClick},
        {"cxNameOrgKeyDown", &Tfr_CennikSEE::cxNameOrgKeyDown},
        {"btnRefreshClick", &Tfr_CennikSEE::btnRefreshClick},
        {"btnPickClick", &Tfr_CennikSEE::btnPickClick},
        {"DBGridEh1GetCellParams", &Tfr_CennikSEE::DBGridEh1GetCellParams},
        {"DBGridEh1KeyDown", &Tfr_CennikSEE::DBGridEh1KeyDown},
        {"miEmptyMakersClick", &Tfr_CennikSEE::miEmptyMakersClick},
        {"miAllMakersClick", &Tfr_CennikSEE::miAllMakersClick},
        {"miEmptyCountsClick", &Tfr_CennikSEE::miEmptyCountsClick},
        {"miPickClick", &Tfr_CennikSEE::miPickClick}};
    return table;
}

Tfr_CennikSEE::Tfr_CennikSEE(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      work_(std::make_unique<data::TClientDataSet>()) {
    // Must come before the form file is read, since that file holds QRCompositeReport1 and the
    // reader has to know its class.
    print::RegisterReportClasses();
    remoteServer_ = ownServer_.get();
    vcl::ReadFormFile(*this, "Tfr_CennikSEE.vfm", Methods());
    using vcl::FindAs;
    btnShowTemplate = FindAs<vcl::TButton>(*this, "btnShowTemplate");
    btnShowTags = FindAs<vcl::TButton>(*this, "btnShowTags");
    dtDate = FindAs<vcl::TDateTimePicker>(*this, "dtDate");
    chkOrgFromField = FindAs<vcl::TCheckBox>(*this, "chkOrgFromField");
    cxNameOrg = FindAs<vcl::TcxTextEdit>(*this, "cxNameOrg");
    chkBarcode = FindAs<vcl::TCheckBox>(*this, "chkBarcode");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    rzPanCont = FindAs<vcl::TRzPanel>(*this, "rzPanCont");
    cbCategor = FindAs<vcl::TComboBox>(*this, "cbCategor");
    btnRefresh = FindAs<vcl::TButton>(*this, "btnRefresh");
    btnPick = FindAs<vcl::TButton>(*this, "btnPick");
    pmGrid = FindAs<vcl::TPopupMenu>(*this, "pmGrid");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    QRCompositeReport1 = FindAs<print::TQRCompositeReport>(*this, "QRCompositeReport1");
    // The frame keeps plain pointers to the datasets inside the two components read from the form
    // file. The components own them, so nothing is freed through list_ or tmp_.
    list_ = &FindAs<vcl::TClientDataSetComponent>(*this, "clListEtik")->DataSet();
    tmp_ = &FindAs<vcl::TClientDataSetComponent>(*this, "clTMP")->DataSet();
    dtDate->SetDate(rtl::Date());

    auto* form = dynamic_cast<vcl::TCustomForm*>(owner);
    // A frame created under some other kind of component gets no parent, size or caption here, and
    // its host has to place it.
    if (form) {
        SetParent(form);
        SizeOwnerForm(20, 30, false);
        form->SetCaption(kCaption);
    }
    SetAlign(vcl::alClient);

    SQLWork = new TmySQL_Work(this);
    panelFindMaterial = new TpanelFindMaterial(this);
    panelFindMaterial->SetName("panelFindMaterial");
}

void Tfr_CennikSEE::btnShowTemplateClick(vcl::TObject*) { ShowTemplate(); }
void Tfr_CennikSEE::btnShowTagsClick(vcl::TObject*) { ShowTags(); }
void Tfr_CennikSEE::btnRefreshClick(vcl::TObject*) { LoadMaterials(); }
void Tfr_CennikSEE::btnPickClick(vcl::TObject*) { ShowFindPanel(); }
void Tfr_CennikSEE::miEmptyMakersClick(vcl::TObject*) { FillEmptyMakers(); }
void Tfr_CennikSEE::miAllMakersClick(vcl::TObject*) { FillAllMakers(); }
void Tfr_CennikSEE::miEmptyCountsClick(vcl::TObject*) { FillEmptyCounts(); }
void Tfr_CennikSEE::miPickClick(vcl::TObject*) { PickMaterials(); }

void Tfr_CennikSEE::cxNameOrgKeyDown(vcl::TObject*, int& key, vcl::TShiftState) {
    // The name is written to the database on Enter; leaving the field does not save it.
    if (key == vcl::VK_RETURN) StoreOrgName();
}

// The column is looked up with FindField, so a list that lacks it, for example before the first
// load, is painted in the normal colour and raises nothing.
void Tfr_CennikSEE::DBGridEh1GetCellParams(vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                           unsigned) {
    // a row whose count is not a whole number waits for the user's count
    if (auto* f = list_->Fields().FindField("COUNTLABELS"); f && f->IsNull()) background = vcl::clRed;
}

void Tfr_CennikSEE::DBGridEh1KeyDown(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_DELETE) {
        DeleteCurrentRow();
        // Setting the key to 0 marks it as handled, which keeps the grid from acting on Delete a
        // second time.
        key = 0;
    }
}

Tfr_CennikSEE::~Tfr_CennikSEE() {
    FreePages(); // the page forms go before the composite report that lists them
    Destroying();
}

void Tfr_CennikSEE::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // Null goes back to the frame's own connection. Later opens read remoteServer_ again, so a
    // change takes effect from the next query.
    remoteServer_ = server ? server : ownServer_.get();
    SQLWork->SetRemoteServer(remoteServer_);
}

// Opens a dataset on a provider made for it: "clrrrdo" is made on the server and then addressed as
// "dsclrrrdo". Errors leave as exceptions, unlike the queries through OpenQuery, whose errors are
// read from ErrorCount.
void Tfr_CennikSEE::Open(data::TClientDataSet& ds, const std::string& name, const std::string& text) {
    SQLWork->SetRemoteServer(remoteServer_);
    SQLWork->MakeProvider(name);
    ds.Close();
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("ds" + name);
    ds.SetCommandText(text);
    ds.Open();
}

void Tfr_CennikSEE::LoadPriceCategories() {
    cbCategor->Items().Clear();
    // The combo box and categoryIds_ are parallel lists. They are cleared and filled together
    // because LoadMaterials uses the selected index to find the id.
    categoryIds_.clear();
    SQLWork->SetRemoteServer(remoteServer_);
    SQLWork->OpenQuery("select NameCategor, idCategor from [dbo].[cfgmat_listCategors] order by NameCategor",
                       "clsdefrt", *work_);
    if (SQLWork->ErrorCount() > 0) {
        SQLWork->ShowErrors();
        return;
    }
    for (work_->First(); !work_->Eof(); work_->Next()) {
        cbCategor->Items().Add(work_->FieldByName("NameCategor").AsString());
        categoryIds_.push_back(work_->FieldByName("idCategor").AsString());
    }
    work_->Close();
    // Selects the first category by name so that LoadMaterials has one to work with; an empty list
    // stays without a selection.
    if (!categoryIds_.empty()) cbCategor->SetItemIndex(0);
}

void Tfr_CennikSEE::LoadLabelLayout() {
    const std::string select = PerClinicLayout ? "SELECT blb FROM repl_mk_blobparams where IDPAR='CENNIC' and "
                                                 "idglobal_clinic=" + rtl::QuotedStr(Clinic)
                                               : "SELECT blb FROM mk_blobparams where IDPAR='CENNIC'";
    Open(*work_, "clsplobst", select);
    // Checked before the old layout is removed, so a missing template raises an error and leaves
    // the loaded layout usable.
    if (work_->IsEmpty() || work_->FieldByName("BLB").IsNull())
        throw rtl::EDatabaseError("Шаблон ценников 'CENNIC' не найден");
    // Copied out first, because the field no longer has a row once the dataset is closed.
    const std::string bytes = work_->FieldByName("BLB").AsBytes();
    work_->Close();

    // the previous layout goes; the new one may only hold the layout classes
    layout_.clear();
    while (rzPanCont->ComponentCount() > 0) delete rzPanCont->Components(rzPanCont->ComponentCount() - 1);
    vcl::TReadOptions options;
    options.AllowedClasses = &LayoutClasses();
    // The components are read with the panel as their owner, which is how the loop below finds
    // them. If the reader fails, layout_ is still empty and ShowTemplate does nothing.
    vcl::ReadComponentRes(bytes, rzPanCont, options);
    // The template is a pattern to copy from and is not meant to be seen on the frame.
    rzPanCont->SetVisible(false);
    for (int i = 0; i < rzPanCont->ComponentCount(); ++i) layout_.push_back(rzPanCont->Components(i));

    // The area and the tag are needed for the measures, so a template of two components or fewer
    // leaves both pointers null and ends in the error below.
    auto* area = layout_.size() > 2 ? dynamic_cast<vcl::TControl*>(layout_[1]) : nullptr;
    auto* tag = layout_.size() > 2 ? dynamic_cast<vcl::TControl*>(layout_[2]) : nullptr;
    // The size test also protects the two divisions below from a zero width or height.
    if (!area || !tag || tag->Width() <= 0 || tag->Height() <= 0)
        throw vcl::EReadError("В шаблоне ценников нет области страницы и ценника заданного размера");
    tagWidth_ = tag->Width();
    tagHeight_ = tag->Height();
    // Whole tags only: an area 700 wide with tags 200 wide holds 3 per row, and the remaining 100
    // stay blank.
    tagsPerRow_ = area->Width() / tagWidth_;
    rowsPerPage_ = area->Height() / tagHeight_;
}

void Tfr_CennikSEE::LoadOrgInfo() {
    Open(*work_, "clrrrdo",
         Lines({"declare @idglobal_Clinic uniqueidentifier;", "set @idglobal_Clinic=dbo.getClinicID();",
                "select [ShName], [nameOrgOnPrices] from repl_fn_tab_listClinic() ",
                "where idglobal_Clinic=@idglobal_Clinic"}));
    // Without a row for the clinic the name from before and the text of the edit field both stay.
    if (!work_->IsEmpty()) {
        orgName_ = work_->FieldByName("ShName").AsString();
        cxNameOrg->SetText(work_->FieldByName("nameOrgOnPrices").AsString());
    }
    work_->Close();
    // Comes after the field was refreshed from the database. With a clinic row found, the ticked
    // box therefore prints the stored name for price tags, and the unticked one prints ShName.
    if (chkOrgFromField->Checked()) orgName_ = cxNameOrg->Text();
    // Formatted once per run, so the tags of one run carry the same date.
    dateText_ = rtl::FormatDateTime("dd.mm.yyyy", dtDate->Date());
}

void Tfr_CennikSEE::StoreOrgName() {
    orgName_ = cxNameOrg->Text();
    try {
        SQLWork->SetRemoteServer(remoteServer_);
        SQLWork->MakeProvider("clrrrdo");
        data::TClientDataSet ds;
        ds.SetRemoteServer(remoteServer_);
        ds.SetProviderName("dsclrrrdo");
        // The variable holds 150 characters, and the server cuts a longer name without an error.
        // The batch asks the server for the clinic itself and does not use the Clinic member.
        ds.SetCommandText(Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @nameOrgOnPrices nvarchar(150);",
                                 "set @idglobal_Clinic=dbo.getClinicID();",
                                 "set @nameOrgOnPrices=" + rtl::QuotedStr(orgName_), "update repl_listfilials ",
                                 "set nameOrgOnPrices=@nameOrgOnPrices", "where idglobal_Clinic=@idglobal_Clinic;"}));
        ds.Execute();
    } catch (const rtl::Exception&) {
        // the name is still used for this run
    }
}

void Tfr_CennikSEE::LoadMaterials() {
    // Closed before the new batch is chosen, so rows of the previous document are not left
    // standing while the query runs.
    list_->Close();
    std::string batch;
    if (EmptyList) {
        // In this mode the document, clinic and category are not used; the procedure gets nulls
        // for its three parameters.
        batch = "exec prsys_stock_ListMatsForPrintEtiketsEmpty null,null,null;";
    } else {
        const int index = cbCategor->ItemIndex();
        // The selected index picks the id that LoadPriceCategories stored at the same position.
        const std::string category =
            index >= 0 && index < static_cast<int>(categoryIds_.size()) ? categoryIds_[static_cast<std::size_t>(index)]
                                                                        : std::string();
        batch = Lines({"declare @DOCUM_CODE nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                       "declare @idCategorPrice  uniqueidentifier;", "set @DOCUM_CODE=" + rtl::QuotedStr(DocumentCode) + ";",
                       "set @idglobal_Clinic=" + rtl::QuotedStr(Clinic) + ";",
                       "set @idCategorPrice=" + rtl::QuotedStr(category) + ";",
                       "exec dbo.prsys_stock_ListMatsForPrintEtikets @DOCUM_CODE,@idglobal_Clinic,@idCategorPrice;"});
    }
    SQLWork->SetRemoteServer(remoteServer_);
    SQLWork->OpenQuery(batch, "clListEtik", *list_);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

void Tfr_CennikSEE::DeleteCurrentRow() {
    // Takes the row out of the loaded list, so that it gets no tags. Nothing here sends the
    // deletion to the database.
    if (list_->Active() && !list_->IsEmpty()) list_->Delete();
}

// Copies the maker of the current row to other rows. With the makers A, null, B and the cursor on
// the first row, onlyEmpty gives A, A, B and the full fill gives A, A, A.
void Tfr_CennikSEE::FillMakersWhere(bool onlyEmpty) {
    if (!list_->Active() || list_->IsEmpty()) return;
    auto& field = list_->FieldByName("nproisv");
    // The current row is the source, so it must have a maker; otherwise the full fill would have
    // nothing to copy.
    if (field.IsNull()) {
        vcl::MessageDlg("Не указан производитель!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // Taken as a copy, because the field reference follows the cursor and would show another row's
    // value inside the loop.
    const std::string maker = field.AsString();
    const int recNo = list_->RecNo();
    // Keeps the grid from following the cursor through the list. The row number saved above brings
    // the user back to the same row before the grid is switched on again.
    list_->DisableControls();
    for (list_->First(); !list_->Eof(); list_->Next())
        if (!onlyEmpty || field.IsNull()) {
            list_->Edit();
            field.SetAsString(maker);
            list_->Post();
        }
    list_->SetRecNo(recNo);
    list_->EnableControls();
}

void Tfr_CennikSEE::FillEmptyMakers() {
    FillMakersWhere(true);
}

void Tfr_CennikSEE::FillAllMakers() {
    FillMakersWhere(false);
}

void Tfr_CennikSEE::FillEmptyCounts() {
    if (!list_->Active() || list_->IsEmpty()) return;
    auto& field = list_->FieldByName("COUNTLABELS");
    // A null means that no count was given, while 0 is a valid one: it can be copied to other
    // rows, and a row holding 0 is not overwritten.
    if (field.IsNull()) {
        vcl::MessageDlg("Не указано количество этикеток!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // Saved before the loop for the same reason as the maker: the field reads whatever row the
    // cursor is on.
    const int count = field.AsInteger();
    const int recNo = list_->RecNo();
    list_->DisableControls();
    for (list_->First(); !list_->Eof(); list_->Next())
        if (field.IsNull()) {
            list_->Edit();
            field.SetAsInteger(count);
            list_->Post();
        }
    list_->SetRecNo(recNo);
    list_->EnableControls();
}

void Tfr_CennikSEE::PickMaterials() {
    vcl::ShowMessage("Форма подбора материалов через поиск по наименованию или штрих-коду");
    ShowFindPanel();
}

void Tfr_CennikSEE::ShowFindPanel() {
    if (!panelFindMaterial) {
        auto* host = dynamic_cast<vcl::TWinControl*>(Owner());
        panelFindMaterial = new TpanelFindMaterial(host ? host : this);
        panelFindMaterial->SetName("_panelFindMaterial1");
        panelFindMaterial->SetCaption("Справочник материалов");
    }
    panelFindMaterial->SetVisible(true);
    panelFindMaterial->BringToFront();
}

void Tfr_CennikSEE::ShowTemplate() {
    if (layout_.empty()) return;
    // Shows the stored template itself, without any row of the list. If the first component is not
    // a report, nothing happens.
    if (auto* report = dynamic_cast<print::TQuickRep*>(layout_[0])) report->Preview();
}

void Tfr_CennikSEE::FreePages() {
    // The composite report and pageReports_ hold plain pointers to reports owned by the forms in
    // pageForms_. Both lists are emptied first, so that neither is left pointing at a freed
    // report.
    if (QRCompositeReport1) QRCompositeReport1->Reports().clear();
    pageReports_.clear();
    pageForms_.clear();
}

void Tfr_CennikSEE::ShowTags() {
    using F = data::TFieldType;
    // 1. the rows that get tags
    tmp_->Close();
    tmp_->FieldDefs().Clear();
    tmp_->FieldDefs().Add("NameMaterial", F::ftString, 250);
    tmp_->FieldDefs().Add("N_E", F::ftString, 150);
    tmp_->FieldDefs().Add("PRS", F::ftCurrency);
    tmp_->FieldDefs().Add("nproisv", F::ftString, 150);
    tmp_->FieldDefs().Add("codmat", F::ftString, 150);
    tmp_->FieldDefs().Add("COUNTLABELS", F::ftInteger);
    // Creates an empty table in memory from the definitions above; no provider or statement is
    // involved.
    tmp_->CreateDataSet();
    int total = 0;
    if (list_->Active()) {
        // The loop moves the cursor of the list the user is looking at, so its position is saved
        // and the grid is switched off meanwhile.
        const int recNo = list_->RecNo();
        list_->DisableControls();
        for (list_->First(); !list_->Eof(); list_->Next()) {
            const auto& count = list_->FieldByName("COUNTLABELS");
            // A row still without a count is passed over silently and gets no tags.
            if (count.IsNull()) continue;
            total += count.AsInteger();
            // A zero adds nothing to the total, so leaving the row out of tmp_ keeps the total
            // equal to the tags placed later.
            if (count.AsInteger() == 0) continue;
            tmp_->Append();
            for (const char* name : {"NameMaterial", "N_E", "PRS", "nproisv", "codmat", "COUNTLABELS"})
                tmp_->FieldByName(name).SetAsVariant(list_->FieldByName(name).AsVariant());
            tmp_->Post();
        }
        // An empty list has no record to go back to.
        if (recNo > 0) list_->SetRecNo(recNo);
        list_->EnableControls();
    }
    // 2. the previous run's pages go
    FreePages();
    // 3. organisation and date
    try {
        // A failure here is shown but does not stop the run; the tags then carry whatever
        // organisation and date texts are held at that moment.
        LoadOrgInfo();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("LoadOrgInfo() -> " + e.Message(), vcl::mtError, vcl::mbOK);
    }
    // 4. pages
    totalTags_ = total;
    pageCount_ = 0;
    try {
        // Thrown inside its own try so that this case is shown through the same box as other
        // errors of the page count.
        if (TagsPerPage() <= 0) throw rtl::EZeroDivide("Division by zero");
        // Rounds up: 25 tags at 12 per page give 25 / 12 = 2 with 1 left over, so 3 pages. With no
        // tags the result is 0.
        pageCount_ = totalTags_ / TagsPerPage() + (totalTags_ % TagsPerPage() ? 1 : 0);
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("CalcCountPages() -> " + e.Message(), vcl::mtError, vcl::mbOK);
        return; // without a layout there is nothing to place the tags on
    }
    // 5. one hidden form with one report of one title band per page
    auto* area = dynamic_cast<vcl::TControl*>(layout_[1]);
    for (int i = 0; i < pageCount_; ++i) {
        // The form has no owner and belongs to the unique_ptr. The report is created with the form
        // as owner and goes away together with it.
        auto form = std::make_unique<vcl::TForm>(nullptr);
        form->SetVisible(false);
        auto* report = new print::TQuickRep(form.get());
        report->SetName("qrReport_" + std::to_string(i));
        // The band is as high as the whole area of the template, so that the rows of tags on a
        // page fit into this single band.
        auto* band = report->AddBand(print::rbTitle, print::PixelsToMm(area->Height()));
        band->SetName("qrBand_" + std::to_string(i));
        band->SetTag(1);
        // The index in this list is the page number, counted from 0, and PlaceTag relies on that.
        pageReports_.push_back(report);
        pageForms_.push_back(std::move(form));
    }
    // 6. the tags of every row in turn
    int k = 0;
    // tmp_ stays on a row until its tags are placed, since PlaceTag reads the values from the
    // current row.
    for (tmp_->First(); !tmp_->Eof(); tmp_->Next())
        for (int n = tmp_->FieldByName("COUNTLABELS").AsInteger(); n > 0; --n) {
            // The number runs on across rows: with counts 2 and 3 the first row gets tags 1 and 2,
            // the second 3 to 5, without a gap between them. It grows before the attempt, so a tag
            // that fails keeps its cell and the following ones do not move.
            ++k;
            try {
                PlaceTag(k);
            } catch (const rtl::Exception& e) {
                vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
            }
        }
    // 7. one document, previewed
    for (auto* r : pageReports_) QRCompositeReport1->Reports().push_back(r);
    // The composite report keeps the page pointers after this call, so the forms have to stay
    // until FreePages runs.
    QRCompositeReport1->Preview();
}

// Places tag number k, counted from 1. With 3 tags per row and 12 per page, tag 17 gives p = 16 /
// 12 = 1, q = 17 - 12 = 5, r = 4 / 3 + 1 = 2 and c = 5 - 3 = 2: the second page, second row,
// second column. Its offset is then one tag width and one tag height.
void Tfr_CennikSEE::PlaceTag(int k) {
    const int perPage = TagsPerPage();
    const int p = (k - 1) / perPage;
    const int q = k - p * perPage;
    const int r = (q - 1) / tagsPerRow_ + 1;
    const int c = q - (r - 1) * tagsPerRow_;
    // p counts from 0. The error reaches the handler in ShowTags, which shows it and goes on with
    // the next tag.
    if (p >= static_cast<int>(pageReports_.size())) throw rtl::EListError("List index out of bounds (" + std::to_string(p) + ")");
    print::TQRBand* band = pageReports_[static_cast<std::size_t>(p)]->Bands()[0];
    const double dx = print::PixelsToMm((c - 1) * tagWidth_), dy = print::PixelsToMm((r - 1) * tagHeight_);
    // The running number makes the element names differ between the tags on a band, and the lookup
    // of the labels further down depends on it.
    const std::string suffix = "_" + std::to_string(k);

    auto* frame = band->Add<print::TQRShape>(dx, dy, print::PixelsToMm(tagWidth_), print::PixelsToMm(tagHeight_));
    // Draws the outline of the tag without filling its inside.
    frame->Brush().SetStyle(vcl::bsClear);
    auto templ = [this](int pos) -> print::TQRPrintable* {
        // A position beyond the template and a component that cannot be printed both give null,
        // which the caller turns into an error.
        if (pos >= static_cast<int>(layout_.size())) return nullptr;
        return dynamic_cast<print::TQRPrintable*>(layout_[static_cast<std::size_t>(pos)]);
    };
    auto copy = [&](int pos) -> print::TQRPrintable* {
        print::TQRPrintable* t = templ(pos);
        // Leaves PlaceTag for a label, the logo or the code, so the rest of this tag is not built;
        // what was already added stays on the page.
        if (!t) throw vcl::EReadError("В шаблоне ценников нет элемента " + std::to_string(pos));
        print::TQRPrintable* e = t->CopyTo(band, "qrLabel" + std::to_string(pos) + suffix);
        // The copy has the position it holds within the template tag, so adding the offset of the
        // cell moves it to the same spot in this tag.
        e->SetBounds(e->Left() + dx, e->Top() + dy, e->Width(), e->Height());
        return e;
    };
    for (int pos = kFirstLabel; pos < kLogo; ++pos) copy(pos);
    copy(kLogo);
    copy(kCode);
    print::TQRBarcode* barcode = nullptr;
    if (chkBarcode->Checked()) {
        // A template without a usable barcode must not cost the whole tag, so its error is caught
        // here and a placeholder takes the place.
        try {
            barcode = dynamic_cast<print::TQRBarcode*>(copy(kBarcode));
            if (!barcode) throw vcl::EReadError("Элемент 14 шаблона ценников не штрихкод");
        } catch (const rtl::Exception&) {
            // The placeholder sits 10 pixels inside the corner of this tag's cell.
            barcode = band->Add<print::TQRBarcode>(print::PixelsToMm((c - 1) * tagWidth_ + 10),
                                                   print::PixelsToMm((r - 1) * tagHeight_ + 10), print::PixelsToMm(10),
                                                   print::PixelsToMm(10));
            barcode->SetName("qrLabel14" + suffix);
            barcode->SetText("0");
            barcode->SetAutoSize(true);
            // Disabled on purpose: the test at the end of the method then leaves its text "0"
            // alone and does not give it the material code.
            barcode->SetEnabled(false);
        }
    }
    // the row's values
    auto find = [&](int pos) {
        // Gives null when the element of that position is not a label, and the caption is then
        // skipped without an error.
        return dynamic_cast<print::TQRLabel*>(band->FindComponent("qrLabel" + std::to_string(pos) + suffix));
    };
    // The positions are fixed by the template: 3 organisation, 4 material, 5 price, 7 maker, 8
    // N_E, 10 date, 13 code. Positions 6, 9, 11 and 12 keep what the template holds.
    if (auto* l = find(4)) l->SetCaption(tmp_->FieldByName("NameMaterial").AsString());
    if (auto* l = find(5))
        l->SetCaption(rtl::CurrToStrF(tmp_->FieldByName("PRS").AsCurrency(), 2, true) + " руб.");
    if (auto* l = find(8)) l->SetCaption(tmp_->FieldByName("N_E").AsString());
    if (auto* l = find(7)) l->SetCaption(tmp_->FieldByName("nproisv").AsString());
    if (auto* l = find(3)) l->SetCaption(orgName_);
    if (auto* l = find(10)) l->SetCaption(dateText_);
    if (auto* l = find(13)) l->SetCaption(tmp_->FieldByName("codmat").AsString());
    // The barcode carries the same codmat as label 13, so the printed code and the scanned one
    // agree. barcode is null when the box is not ticked.
    if (barcode && barcode->Enabled()) barcode->SetText(tmp_->FieldByName("codmat").AsString());
}

} // namespace common
