/*
 * Shows the clinic's services in a grid loaded from a form file and searches them by name. Both
 * the first load and later searches go through Open, which refills clList from a stored procedure.
 * Each move to another record, and each reload, ends in CurrentChanged, which shows or hides the
 * standard's panel and sets the form's width to match. SetRemoteServer has to come before LoadAll
 * or Search.
 */
#include "modules/clientcards/services/Tfrm_smallList.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

using common::TmySQL_Work;

// Ties the handler name used in the form file to the method. The table is built once, on first
// use.
const vcl::TMethodTable<Tfrm_smallList>& Tfrm_smallList::Methods() {
    static const vcl::TMethodTable<Tfrm_smallList> table{
        {"edSearchKeyDown", &Tfrm_smallList::edSearchKeyDown}};
    return table;
}

Tfrm_smallList::Tfrm_smallList(vcl::TComponent* owner) : vcl::TForm(owner) {
    // Reading the form file creates the components, so the lookups by name below have to follow
    // it.
    vcl::ReadFormFile(*this, "Tfrm_smallList.vfm", Methods());
    edSearch = vcl::FindAs<vcl::TRzEdit>(*this, "edSearch");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    pnlStandart = vcl::FindAs<vcl::TRzPanel>(*this, "pnlStandart");
    clList = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clList")->DataSet();
    worker_ = new TmySQL_Work(this);
    // A null field means that the current record or the whole dataset changed. A change of one
    // field's value comes with that field and is ignored.
    vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsList")->Source().OnDataChange =
        [this](data::TDataSource&, data::TField* field) {
            if (!field) CurrentChanged();
        };
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) { RowColour(background); };
}

void Tfrm_smallList::SetRemoteServer(remote::TCustomRemoteServer* server) {
    worker_->SetRemoteServer(server);
}

// The explicit CurrentChanged at the end settles the panel and the width even when the search
// returns no rows.
void Tfrm_smallList::Open(const std::string& text) {
    clList->Close();
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                            "declare @NameService nvarchar(150);", "set @idglobal_Clinic=dbo.getClinicID();",
                            "set @NameService=" + TmySQL_Work::QuotedN(text) + ";",
                            "exec dbo.prsys_seeListFindServicesInClinic @idglobal_Clinic , @NameService;"}),
        "cledsdft", *clList);
    CurrentChanged();
}

void Tfrm_smallList::LoadAll() {
    Open("");
}
void Tfrm_smallList::Search() {
    Open(edSearch->Text());
}

// Returns false and leaves the colour untouched for a row without a standard, so the grid's
// handler can ignore the result and keep the default background.
bool Tfrm_smallList::RowColour(vcl::TColor& colour) const {
    if (!clList->Active() || clList->IsEmpty()) return false;
    auto* standard = clList->FindField("see_standart");
    if (!standard || !standard->AsBoolean()) return false;
    auto* text = clList->FindField("color_svc");
    colour = vcl::RGB(253, 210, 208);
    if (text && !text->IsNull() && !text->AsString().empty()) {
        // StringToColor throws on text that is neither a colour name nor a number. Such a row
        // falls back to the default tint and the grid goes on painting.
        try {
            colour = vcl::StringToColor(text->AsString());
        } catch (const rtl::Exception&) {
            colour = vcl::RGB(253, 210, 208);
        }
    }
    return true;
}

// An empty list or a result without the see_standart field counts as having no standard, which
// gives the narrow form.
void Tfrm_smallList::CurrentChanged() {
    bool standard = false;
    if (clList->Active() && !clList->IsEmpty())
        if (auto* f = clList->FindField("see_standart")) standard = f->AsBoolean();
    pnlStandart->SetVisible(standard);
    SetWidth(standard ? 790 : 584);
}

void Tfrm_smallList::edSearchKeyDown(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_RETURN || Key == vcl::VK_DOWN) {
        Search();
        // Focusing the grid or selecting the column at index 2 may fail, and an rtl::Exception
        // from that is dropped because the search itself is already done.
        try {
            DBGridEh1->SetFocus();
            DBGridEh1->SetSelectedIndex(2);
        } catch (const rtl::Exception&) {
        }
    } else if (Key == vcl::VK_ESCAPE) {
        edSearch->SetFocus();
    }
}

} // namespace clientcards
