// The owner search form.

#include "common/card/Tfrm_SearchClient.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "vcl/DataComponents.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Searches for clients by up to four criteria joined by connectors. The search button reads the
// combo boxes and edits into an array of rows, turns the filled rows into a WHERE condition and
// opens the result dataset through a server provider. The other buttons only set the modal result;
// the caller then reads the code of the current result row with SelectedClient while the form
// still exists.
const vcl::TMethodTable<Tfrm_SearchClient>& Methods() {
    using F = Tfrm_SearchClient;
    static const vcl::TMethodTable<F> table{
        {"RzButton1Click", &F::RzButton1Click},
        {"RzButton2Click", &F::RzButton2Click},
        {"RzButton3Click", &F::RzButton3Click},
        {"RzButton4Click", &F::RzButton4Click},
    };
    return table;
}

// Indexed by the ItemIndex of a parameter box, so the order must match the captions set in the
// constructor.
const char* const kColumns[] = {"ID_CLIENT", "Famil", "Adress", "Phone"};
// Same order as the connector captions, where the third one stands for AND NOT.
const char* const kConnectors[] = {" AND ", " OR ", " AND NOT "};

// Turns O'Neil into O''Neil, keeping the quote inside the SQL literal. The wildcards % and _ pass
// through and work in LIKE.
std::string Doubled(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out;
}

} // namespace

Tfrm_SearchClient::Tfrm_SearchClient(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_SearchClient.vfm", Methods());
    for (int i = 0; i < 4; ++i) {
        cbParam[i] = vcl::FindAs<vcl::TcxComboBox>(*this, "cbParam" + std::to_string(i + 1));
        cbParam[i]->SetItems({"Код дискотной карты владельца", "Фамилия", "Адрес (улица)", "Телефон"});
        edValue[i] = vcl::FindAs<vcl::TcxTextEdit>(*this, "edValue" + std::to_string(i + 1));
    }
    for (int i = 0; i < 3; ++i) {
        cbCond[i] = vcl::FindAs<vcl::TcxComboBox>(*this, "cbCond" + std::to_string(i + 1));
        cbCond[i]->SetItems({"И", "ИЛИ", "НЕТ"});
    }
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    clResSZ = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clResSZ")->DataSet();
    DoCreate();
}

Tfrm_SearchClient::~Tfrm_SearchClient() {
    Destroying();
}

// Counts only the unbroken run from the top: with rows 1 and 3 filled and row 2 blank (index -1)
// the result is 1 and row 3 is ignored.
int Tfrm_SearchClient::UsedRows(const std::array<Row, 4>& rows) {
    int n = 0;
    while (n < 4 && rows[n].parameter >= 0 && rows[n].parameter < 4)
        ++n;
    return n;
}

// Famil with Iv%, the first connector and Phone with 123 give (Famil LIKE 'Iv%') AND (Phone LIKE
// '123'). The rows are not grouped further, so SQL's own precedence applies and AND binds before
// OR.
std::string Tfrm_SearchClient::BuildCondition(const std::array<Row, 4>& rows) {
    const int used = UsedRows(rows);
    std::string text, connector;
    for (int i = 0; i < used; ++i) {
        text += " (" + std::string(kColumns[rows[i].parameter]) + " LIKE " + "'" + Doubled(rows[i].value) + "'" + ") ";
        if (i == used - 1) break;
        // The connector is declared outside the loop, so a later gap with no choice repeats the
        // one before it.
        if (i < 3 && rows[i].condition >= 0 && rows[i].condition < 3) connector = kConnectors[rows[i].condition];
        text += connector;
    }
    return text;
}

std::array<Tfrm_SearchClient::Row, 4> Tfrm_SearchClient::Rows() const {
    std::array<Row, 4> rows;
    for (int i = 0; i < 4; ++i) {
        rows[i].parameter = cbParam[i]->ItemIndex();
        rows[i].value = edValue[i]->Text();
        // Three connectors sit between four rows, so the last row has none.
        rows[i].condition = i < 3 ? cbCond[i]->ItemIndex() : -1;
    }
    return rows;
}

void Tfrm_SearchClient::RzButton1Click(vcl::TObject*) {
    const auto rows = Rows();
    // With no usable row the WHERE clause would be empty and the statement invalid.
    if (UsedRows(rows) == 0) {
        vcl::MessageDlg("Введите параметры, значения и условия сочетаний параметров!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // The previous result is closed before the dataset is given its new command.
    clResSZ->Close();
    rtl::Variant result;
    RemoteServer->AppServer()->Call("MakeProvider", {"clResSZ", com::ByRef(result)});
    clResSZ->SetRemoteServer(RemoteServer);
    clResSZ->SetProviderName("dsclResSZ");
    // Rows arrive from the server in packets of 20 rather than all at once.
    clResSZ->SetPacketRecords(20);
    clResSZ->SetCommandText(" SELECT * FROM V_VV_SEARCHCLIENTA WHERE " + BuildCondition(rows) + " ORDER BY ID_CLIENT");
    clResSZ->Open();
}

std::string Tfrm_SearchClient::SelectedClient() const {
    // A search never run or one without hits gives "", which the change-of-owner frame treats as
    // no choice.
    if (!clResSZ->Active() || clResSZ->IsEmpty()) return {};
    return clResSZ->FieldByName("ID_CLIENT").AsString();
}

void Tfrm_SearchClient::RzButton2Click(vcl::TObject*) {
    SetModalResult(vcl::mrOk);
}

void Tfrm_SearchClient::RzButton3Click(vcl::TObject*) {
    SetModalResult(vcl::mrCancel);
}

} // namespace common
