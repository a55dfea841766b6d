/*
 * Stores telephony files as table rows and shows each one through a page requested from a web
 * service. The row's key ties the two halves together: StoreMangoFile writes the file under it,
 * and the list later reads it back and passes it to RequestMangoPage as the single parameter. The
 * row's typekey decides both the picture in the grid and the page path, with NULL standing for a
 * list of numbers. A double click does nothing until the owner has assigned WebView, the panel in
 * which the page appears.
 */
#include "common/schedule/MangoFiles.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/reception/WebUniversal.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"

namespace common {

std::string MangoPagePath(const std::string& kind) {
    // Every value other than the statistics kind, the empty one included, leads to the numbers
    // page. DrawKind is stricter and draws nothing for an unknown kind.
    return kind == kMangoStatisticsKind ? "/statistic/mango/adv/id" : "/statistic/mango/id";
}

void RequestMangoPage(Tfr_printWebForm& page, TmySQL_Work& work, const std::string& kind, const std::string& key) {
    // Only a page that is a TUserWebPanel takes a clinic id; for another page the clinic is not
    // even asked for.
    if (auto* panel = dynamic_cast<TUserWebPanel*>(&page)) Quietly([&] { panel->ClinicId = work.GetClinicID(); });
    page.LoadServiceSettings();
    page.HtmlLines().SetText("Выполняется запрос...");
    page.ShowHtml();
    page.SetUrlPath(MangoPagePath(kind));
    // The view is used again for file after file, so the parameters of the previous request are
    // dropped before the new key is added.
    page.UrlParams().Clear();
    auto& param = page.UrlParams().Add();
    param.SetName("mango-id-key");
    param.SetValue(key);
    page.LoadUrlWithParams();
}

bool StoreMangoFile(TmySQL_Work& work, const std::string& key, const std::string& path, const std::string& bytes,
                    const std::string& kind) {
    data::TClientDataSet ds;
    // The select is there to give the dataset its columns, so the key should be a new one that
    // matches no row. It is converted to uniqueidentifier and must therefore be GUID text.
    work.OpenQuery(TmySQL_Work::Lines({"declare @newid uniqueidentifier;", "set @newid='" + key + "'" + ";",
                                       "select idkey,valuekey,filename,typekey  from [dbo].[tmp_xlssvc_tables] ",
                                       "where idkey=@newid;"}),
                   "dscfdcxzjqa", ds);
    work.ShowErrors();
    // A dataset that is still closed means the select failed. ShowErrors has already had its turn,
    // so no second message is given.
    if (!ds.Active()) return false;
    std::string failure;
    // Keeps the first server message and skips the row, which leaves it unapplied and counted in
    // the result of ApplyUpdates. The handler refers to a local variable; that holds because the
    // dataset is local too.
    ds.OnReconcileError = [&failure](data::TClientDataSet&, data::EReconcileError& e, data::TUpdateKind,
                                     data::TReconcileAction& action) {
        if (failure.empty()) failure = e.Message();
        action = data::TReconcileAction::raSkip;
    };
    try {
        ds.Append();
        ds.FieldByName("idkey").SetAsString(key);
        ds.FieldByName("valuekey").SetAsBytes(bytes);
        ds.FieldByName("filename").SetAsString(path);
        // An empty kind is not written, so typekey stays NULL and DrawKind later shows the row as
        // a list of numbers.
        if (!kind.empty()) ds.FieldByName("typekey").SetAsString(kind);
        ds.Post();
        // -1 sets no limit on errors, so the call returns their count instead of stopping early.
        // The inserted row is then taken out of the change log.
        if (ds.ApplyUpdates(-1) > 0) {
            ds.UndoLastChange(true);
            vcl::MessageDlg(failure.empty() ? std::string("Файл не сохранен") : failure, vcl::mtError, vcl::mbOK);
            return false;
        }
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        return false;
    }
    return true;
}

// ---- the list of stored files

Tmk_listMangoFiles::Tmk_listMangoFiles(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    LoadProviderName = "clMangoFiles";
    Images = new vcl::TImageList(this);
    SetShowPeriod(true);
    SetShowExportButton(true);
    SetShowEditButtons(false);
    // Called here because a virtual call made while the base constructor runs cannot reach this
    // class's version.
    SetupGrid();
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int, vcl::TColumnEh* column,
                                         vcl::TGridDrawState) {
        if (column) DrawKind(DBGridEh1->Canvas(), rect, *column);
    };
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenFilePage(); };
}

void Tmk_listMangoFiles::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @dtbeg datetime;");
    LoadSQL.Add("declare @dtend datetime;");
    // The form yyyymmdd does not depend on the server's date order, and nn means minutes: 5 March
    // 2024, 14:07:09 becomes '20240305 14:07:09'.
    LoadSQL.Add("set @dtbeg='" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", DateBegin) + "'" + ";");
    LoadSQL.Add("set @dtend=[dbo].[fn_dateEof]('" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", DateEnd) + "'" + ");");
    LoadSQL.Add("select dtput, idkey, [filename] as fname, typekey from [dbo].[tmp_xlssvc_tables]");
    LoadSQL.Add("where dtput between @dtbeg and @dtend");
}

void Tmk_listMangoFiles::SetupGrid() {
    DBGridEh1->ClearColumns();
    struct Column {
        const char* field;
        const char* caption;
        int width;
    };
    for (const Column& c : {Column{"SGS", " ", 24}, Column{"dtput", "Дата и время импорта файла", 80},
                            Column{"fname", "имя файла", 180}}) {
        // SGS is not among the columns of the load select; its cells have no data and get only the
        // picture from DrawKind.
        auto& col = DBGridEh1->AddColumn(c.field);
        col.SetTitleCaption(c.caption);
        col.SetWidth(c.width);
        col.SetTitleButton(true);
        col.SetAutoFitColWidth(false);
    }
    Tfr_listSystemModuls::SetupGrid();
}

int Tmk_listMangoFiles::DrawKind(vcl::TCanvas& canvas, const vcl::TRect& rect, vcl::TColumnEh& column) {
    if (column.FieldName() != "SGS" || !clLoadData->Active() || clLoadData->IsEmpty()) return -1;
    auto* key = clLoadData->FindField("idkey");
    if (!key || key->IsNull()) return -1;
    auto* kind = clLoadData->FindField("typekey");
    int image = -1;
    if (!kind || kind->IsNull())
        image = kMangoNumbersImage;
    else if (kind->AsString() == kMangoStatisticsKind)
        image = kMangoStatisticsImage;
    if (image < 0) return -1;
    // Centres a picture of 16 by 16: a cell from 100 to 124 gives x = 100 + 12 - 8 = 104.
    const int x = rect.Left + (rect.Right - rect.Left) / 2 - 8, y = rect.Top + (rect.Bottom - rect.Top) / 2 - 8;
    Images->Draw(canvas, x, y, image);
    return image;
}

void Tmk_listMangoFiles::OpenFilePage() {
    if (!clLoadData->Active() || clLoadData->IsEmpty() || !WebView) return;
    auto* key = clLoadData->FindField("idkey");
    if (!key || key->IsNull()) return;
    const std::string id = key->AsString();
    auto* kindField = clLoadData->FindField("typekey");
    // A missing or NULL typekey becomes the empty kind, which MangoPagePath turns into the numbers
    // page.
    const std::string kind = kindField && !kindField->IsNull() ? kindField->AsString() : std::string();
    WebView->SetVisible(true);
    WebView->BringToFront();
    WebView->SetCaption("Данные :" + clLoadData->FieldByName("fname").AsString() + " " +
                        clLoadData->FieldByName("dtput").AsString());
    auto& page = *WebView->Page;
    page.SetRemoteServer(RemoteServer);
    page.SetShowExport(true);
    page.SetShowSave(true);
    page.SetShowSendMail(true);
    // Must come before the request, since RequestMangoPage may ask this object for the clinic id.
    SQLWork->SetRemoteServer(RemoteServer);
    RequestMangoPage(page, *SQLWork, kind, id);
}

// ---- the panels

Tmk_panelMangoFiles::Tmk_panelMangoFiles(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    SetCaption("Список загруженных файлов   IP телефонии Mango");
    SetPanelSize(600, 400);
    // The panel's inner form is both owner and parent, so it frees the list and the panel keeps a
    // plain pointer.
    List = new Tmk_listMangoFiles(Form());
    List->SetParent(Form());
    List->SetAlign(vcl::alClient);
    SetVisible(false);
}

Tmk_panelWebSee::Tmk_panelWebSee(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    Page = new TUserWebRaspis(Form());
    Page->SetName("_WebSee1");
    Page->SetParent(Form());
    Page->SetAlign(vcl::alClient);
}

} // namespace common
