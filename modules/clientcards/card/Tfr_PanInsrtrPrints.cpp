// The print commands of the toolbar frame: the outpatient card, the contracts and statements, all
// documents of the card, the detail of services for a period and the feeding history.

#include "modules/clientcards/card/Tfr_PanInsrtr.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardPrintDialogs.h"
#include "modules/clientcards/card/TRepKarta.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "os/TRegistry.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <exception>

namespace clientcards {

namespace {

std::string TextOf(const std::exception& e) {
    auto* r = dynamic_cast<const rtl::Exception*>(&e);
    return r ? r->Message() : e.what();
}

// A call into the print kit: an exception inside is shown with its message.
template <typename F> void KitCall(F call) {
    auto* kit = CardPrintKit();
    if (!kit) return; // no print kit: nothing happens
    try {
        call(*kit);
    } catch (const std::exception& e) {
        vcl::ShowMessage("Exception error: " + TextOf(e));
    }
}

int RegistryPrintMode() {
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN") && reg.ValueExists("H_EXCEL"))
            return reg.ReadInteger("H_EXCEL");
    } catch (const std::exception&) {
    }
    return 0;
}

} // namespace

void Tfr_PanInsrtr::PrintOutpatientCard() {
    vcl::TForm form(nullptr);
    auto* dialog = new Tfr_getIdPrintKart(&form);
    const int start = RegistryPrintMode();
    dialog->RzRadioGroup1->SetItemIndex(start == 1 ? 1 : 0);
    if (form.ShowModal() != 1) return;
    if (dialog->RzRadioGroup1->ItemIndex() == 0) {
        TRepKarta report(nullptr);
        report.SetRemoteServer(server_);
        report.IdKart = IdKart;
        report.ShowPreview();
    } else if (dialog->RzRadioGroup1->ItemIndex() == 1 &&
               vcl::MessageDlg("Внимание! Вывод осуществляется в Microsoft Excel. Продолжить?", vcl::mtConfirmation,
                               vcl::mbYesNo) == vcl::mrYes) {
        KitCall([&](ICardPrintKit& kit) { kit.PrintMAIN_LIST(server_, IdKart); });
    }
}

void Tfr_PanInsrtr::PrintContracts() {
    vcl::TForm form(nullptr);
    form.SetCaption("Печать документов");
    form.SetBorderStyle(vcl::bsToolWindow);
    form.SetPosition(vcl::poMainFormCenter);
    auto* list = new TFr_Spisok_docs(&form);
    list->RemoteServer = server_;
    list->LoadDocuments();
    if (form.ShowModal() != 1) return;
    for (int id : list->Chosen)
        KitCall([&](ICardPrintKit& kit) { kit.PrintUniversalDOC(server_, id, 3, IdKart); });
}

int Tfr_PanInsrtr::FindPrintFormId(const std::string& documentCode) {
    data::TClientDataSet ds;
    worker_->MakeProvider("clThSrWgh");
    ds.SetProviderName("dsclThSrWgh");
    ds.SetRemoteServer(server_);
    ds.SetCommandText(common::TmySQL_Work::Lines({" SELECT IDOTCHET FROM HH_DOC_CODES ", " WHERE HH_DOC_CODE IN (            ",
                                                  " SELECT HH_DOC_CODE FROM dbo.HH_HISTORY_DOCUMENTS ",
                                                  " WHERE DOCUM_CODE=" + common::TmySQL_Work::Quoted(documentCode),
                                                  " ) "}));
    ds.Open();
    if (ds.IsEmpty() || ds.Fields()[0].IsNull()) return -1;
    return ds.Fields()[0].AsInteger();
}

void Tfr_PanInsrtr::PrintDocument(const std::string& documentCode, int mode, int printFormId) {
    KitCall([&](ICardPrintKit& kit) { kit.PrintUniversalDOC(server_, printFormId, mode, documentCode); });
}

void Tfr_PanInsrtr::PrintAllDocuments() {
    if (vcl::MessageDlg("Вы действительно хотите вывести на печать все документы? \r\n"
                        "Это процесс занимает достаточное количество времени!",
                        vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    data::TClientDataSet ds;
    worker_->MakeProvider("clSeeDTgoDt");
    ds.SetProviderName("dsclSeeDTgoDt");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("select * from HH_HISTORY_DOCUMENTS WHERE IDKart_p=" + common::TmySQL_Work::Quoted(IdKart) +
                      " ORDER BY DatDoc");
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        try {
            const std::string code = ds.FieldByName("DOCUM_CODE").AsString();
            PrintDocument(code, 1, FindPrintFormId(code));
        } catch (const std::exception&) {
            // one document's failure leaves the others
        }
    }
}

void Tfr_PanInsrtr::ShowDetailForPeriod() {
    vcl::TForm form(nullptr);
    form.SetPosition(vcl::poMainFormCenter);
    auto* period = new Tfr_periodSet(&form);
    if (form.ShowModal() != 1) return;
    if (HtmlView) {
        HtmlView->SetRemoteServer(server_);
        HtmlView->MailCardId = IdKart;
    }
    const std::string sql = "select dbo.fn_HTML_DETALISATION(" + common::TmySQL_Work::Quoted(IdClient) + "," +
                            common::TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", period->BeginDate())) + "," +
                            common::TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", period->EndDate()) +
                                                        " 23:59:59.997") +
                            ")";
    data::TClientDataSet ds;
    Memo1->Lines().Clear();
    try {
        worker_->MakeProvider("clhtmlgetff");
        ds.SetProviderName("dsclhtmlgetff");
        ds.SetRemoteServer(server_);
        ds.SetCommandText(sql);
        ds.Open();
    } catch (const std::exception& e) {
        if (vcl::MessageDlg(TextOf(e), vcl::mtError, vcl::mbYesNo) == vcl::mrYes)
            vcl::Clipboard().SetAsText(TextOf(e) + "\r\n" + sql);
    }
    try {
        Memo1->Lines().SetText(ds.Fields()[0].AsString());
    } catch (const std::exception& e) {
        Memo1->Lines().Add(TextOf(e));
    }
    if (!HtmlView) return;
    HtmlView->HtmlLines().SetText(Memo1->Lines().Text());
    if (HtmlWindow) {
        HtmlWindow->SetCaption("Печать Детализации");
        HtmlWindow->Show();
    }
    HtmlView->ShowHtml();
}

void Tfr_PanInsrtr::ShowFeedingHistory() {
    if (HtmlView) {
        HtmlView->SetRemoteServer(server_);
        HtmlView->MailCardId = IdKart;
    }
    data::TClientDataSet ds;
    worker_->MakeProvider("clhtmlgetff");
    ds.SetProviderName("dsclhtmlgetff");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("select [dbo].[fn_HTML_HISTORY_KORMLENIYA](" + common::TmySQL_Work::Quoted(IdKart) + ")");
    ds.Open();
    Memo1->Lines().SetText(ds.Fields()[0].AsString());
    if (!HtmlView) return;
    HtmlView->HtmlLines().SetText(Memo1->Lines().Text());
    if (HtmlWindow) HtmlWindow->Show();
    HtmlView->ShowHtml();
}

} // namespace clientcards
