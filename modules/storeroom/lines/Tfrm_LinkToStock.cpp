// The write-off of a visit's materials (Tfrm_LinkToStock.h).

#include "modules/storeroom/lines/Tfrm_LinkToStock.h"

#include "modules/storeroom/goods/GoodsEntry.h"
#include "modules/storeroom/refdata/StockPieces.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <cmath>

namespace storeroom {

namespace {

using common::TmySQL_Work;

// Matches materials still to be written off against stock rests and turns each match into a
// document line in the caller's LineSet. Three datasets feed the grids: open materials, rests
// linked to the current material, and what is already written off. Two workstation settings steer
// it: ssh_ picks which stocks are listed, ssg_ chooses between the manual dialog and automatic
// write-off. Both ways build a line through AppendLine and finish it through PostLine, which saves
// an edited header first. Reload then reads all three lists again, so connection, link mode,
// parent code and stock must be set before loading.
bool LinkEditing(const data::TClientDataSet& ds) {
    return ds.State() == data::TDataSetState::dsInsert || ds.State() == data::TDataSetState::dsEdit;
}

// A missing field and a null both read as 0, so callers can compare quantities without testing for
// either.
double Number(const data::TClientDataSet& ds, const char* name) {
    const data::TField* f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

std::string FieldText(const data::TClientDataSet& ds, const char* name) {
    const data::TField* f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// Accepts the same key with or without braces on one side, ignoring case: "{AB-1}" equals "ab-1".
bool SameKey(const std::string& a, const std::string& b) {
    return rtl::SameText(a, b) || rtl::SameText("{" + a + "}", b) || rtl::SameText(a, "{" + b + "}");
}

// A missing or null source clears the target, so nothing stale stays in a reused record. The
// target field itself is expected to exist.
void Copy(data::TClientDataSet& to, const char* field, const data::TClientDataSet& from, const char* source) {
    const data::TField* f = from.FindField(source);
    if (!f || f->IsNull()) to.FieldByName(field).Clear();
    else to.FieldByName(field).SetValue(f->Value());
}

} // namespace

const vcl::TMethodTable<Tfrm_LinkToStock>& Tfrm_LinkToStock::Methods() {
    // The names are the handler names bound when the form file is read in the constructor, so an
    // entry must match the name used there.
    static const vcl::TMethodTable<Tfrm_LinkToStock> table{
        {"miPositionInfoClick", &Tfrm_LinkToStock::miPositionInfoClick}};
    return table;
}

Tfrm_LinkToStock::Tfrm_LinkToStock(vcl::TComponent* owner)
    : vcl::TForm(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      clListMatOfDDD_(std::make_unique<data::TClientDataSet>()), clRestMatOff_(std::make_unique<data::TClientDataSet>()),
      clListMatOfLLL_(std::make_unique<data::TClientDataSet>()), dsMaterials_(std::make_unique<data::TDataSource>()),
      dsRests_(std::make_unique<data::TDataSource>()), dsWrittenOff_(std::make_unique<data::TDataSource>()),
      dsLine_(std::make_unique<data::TDataSource>()) {
    vcl::ReadFormFile(*this, "Tfrm_LinkToStock.vfm", Methods());
    using vcl::FindAs;
    tbAuto = FindAs<vcl::TRzToolbar>(*this, "tbAuto");
    btnWriteOffAll = FindAs<vcl::TRzToolButton>(*this, "btnWriteOffAll");
    gridMaterials = FindAs<vcl::TDBGridEh>(*this, "gridMaterials");
    gridRests = FindAs<vcl::TDBGridEh>(*this, "gridRests");
    gridWrittenOff = FindAs<vcl::TDBGridEh>(*this, "gridWrittenOff");
    dsMaterials_->SetDataSet(clListMatOfDDD_.get());
    dsRests_->SetDataSet(clRestMatOff_.get());
    dsWrittenOff_->SetDataSet(clListMatOfLLL_.get());
    gridMaterials->SetDataSource(dsMaterials_.get());
    gridRests->SetDataSource(dsRests_.get());
    gridWrittenOff->SetDataSource(dsWrittenOff_.get());
    // Master and detail are joined on the material, so the rests grid follows the current row of
    // the materials grid. The index has to start with the same field for the link to work.
    clRestMatOff_->SetMasterSource(dsMaterials_.get());
    clRestMatOff_->SetMasterFields("ID_SVC_MATERIALS");
    clRestMatOff_->SetIndexFieldNames("ID_SVC_MATERIALS");

    // the workstation's settings: which rests show, and how the write-off goes
    {
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        if (registry.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) {
            try {
                ssh_ = registry.ReadInteger("SSH");
            } catch (const rtl::Exception&) {
                ssh_ = 1; // no value: every stock, as without the key
            }
            try {
                ssg_ = registry.ReadInteger("SSG");
            } catch (const rtl::Exception&) {
                ssg_ = 2;
            }
        }
    }
    // Set only after the registry was read, because the toolbar's visibility depends on the value
    // found there.
    tbAuto->SetVisible(ssg_ == 1);
    btnWriteOffAll->OnClick = [this](vcl::TObject*) { WriteOffAllAuto(); };
    gridRests->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key != vcl::VK_RETURN) return;
        const vcl::TColumnEh* column = gridRests->SelectedField();
        WriteOffFromRest(column ? column->FieldName() : std::string());
    };
    DoCreate();
}

// The grids live in the form's base part and are destroyed after the data sources and datasets
// held here, so every link is cut while both ends still exist.
Tfrm_LinkToStock::~Tfrm_LinkToStock() {
    clRestMatOff_->SetMasterSource(nullptr);
    gridMaterials->SetDataSource(nullptr);
    gridRests->SetDataSource(nullptr);
    gridWrittenOff->SetDataSource(nullptr);
}

void Tfrm_LinkToStock::SetConnection(remote::TCustomRemoteServer* server) {
    connection_ = server;
    work_->SetRemoteServer(server);
}

// ---- the lists

std::string Tfrm_LinkToStock::Filter() const {
    if (LinkMode == 1) {
        int visit = 0;
        // an empty or unreadable visit opens empty lists
        if (!rtl::TryStrToInt(rtl::Trim(ParentCode), visit)) return "1=0";
        return "ID_VISITA = " + std::to_string(visit);
    }
    // In the other modes the parent is a document code, compared as quoted text instead of a
    // number.
    return "DOCUM_CODE = " + TmySQL_Work::QuotedN(ParentCode);
}

// Mode 0 returns the view's rows as they are; the others sum them per material and unit. With
// withRow the material row's key joins the grouping and rows stay apart: open amounts of 2 and 3
// for one material give a single 5 without it, and 2 and 3 with it. The extra condition is
// appended as is, so it must begin with " AND ".
std::string Tfrm_LinkToStock::MaterialsSql(const std::string& extra, bool withRow) const {
    if (LinkMode == 0) return "SELECT * FROM VV_MK_LISTMATINDOC WHERE " + Filter() + " AND DELTA_COUNT>0" + extra;
    const std::string groups = std::string("ID_CLIENTA, DOCUM_CODE, CodeMaterial, NameMaterial, NAMEEDISM, ID_SVC_MATERIALS, "
                                           "ID_EDISM, ID_VISITA") +
                               (withRow ? ", ID_SRV_SERV_MAT" : "");
    return "SELECT " + groups +
           ", SUM(REAL_COUNT) AS REAL_COUNT, SUM(DELTA_COUNT) AS DELTA_COUNT, SUM(COUNT_SPIS) AS COUNT_SPIS "
           "FROM VV_MK_LISTMATINDOC WHERE " +
           Filter() + " AND DELTA_COUNT>0" + extra + " GROUP BY " + groups;
}

void Tfrm_LinkToStock::LoadMaterials() {
    // The provider is made under the dataset's name and addressed below with "ds" in front; the
    // two strings have to change together.
    work_->MakeProvider("clListMatOfDDD");
    clListMatOfDDD_->Close();
    clListMatOfDDD_->SetRemoteServer(connection_);
    clListMatOfDDD_->SetProviderName("dsclListMatOfDDD");
    // With ssg_ 2 the rows keep ID_SRV_SERV_MAT, which the manual write-off copies into
    // PARENT_POS. Automatic write-off can show summed rows because it queries the single ones
    // itself.
    clListMatOfDDD_->SetCommandText(MaterialsSql("", ssg_ == 2));
    clListMatOfDDD_->Open();
}

void Tfrm_LinkToStock::LoadRests() {
    // Closed before the setting is checked, so an unsupported ssh_ or a failed query leaves an
    // empty grid rather than old rests.
    clRestMatOff_->Close();
    if (ssh_ != 1 && ssh_ != 2) {
        vcl::ShowMessage("Не открылись");
        return;
    }
    try {
        work_->MakeProvider("clRestMatOff");
        clRestMatOff_->SetRemoteServer(connection_);
        clRestMatOff_->SetProviderName("dsclRestMatOff");
        // KTT is computed per rest for the manual write-off, which divides the price by it when
        // counting in minimal units. With ssh_ 2 only the working stock is listed, with 1 every
        // stock.
        clRestMatOff_->SetCommandText("SELECT *, dbo.fn_GetKOF(ID_E_P) AS KTT FROM VV_MK_STOCKRESTSEE" +
                                      (ssh_ == 2 ? " WHERE ID_PSTOCK=" + std::to_string(StockId) : std::string()) +
                                      " ORDER BY IDP");
        clRestMatOff_->Open();
    } catch (const rtl::Exception&) {
        vcl::ShowMessage("Не открылись");
    }
}

// A partly written-off row meets both this condition and the one in MaterialsSql: with 3 written
// off and 2 still open it appears in both lists. A finished row, with DELTA_COUNT 0, appears here
// only.
void Tfrm_LinkToStock::LoadWrittenOff() {
    work_->MakeProvider("clListMatOfLLL");
    clListMatOfLLL_->Close();
    clListMatOfLLL_->SetRemoteServer(connection_);
    clListMatOfLLL_->SetProviderName("dsclListMatOfLLL");
    if (LinkMode == 1 && ssg_ == 1)
        clListMatOfLLL_->SetCommandText(
            "SELECT ID_VISITA, NameMaterial, CodeMaterial, NAMEEDISM, ID_SVC_MATERIALS, ID_EDISM, SUM(REAL_COUNT) AS "
            "REAL_COUNT, SUM(DELTA_COUNT) AS DELTA_COUNT, SUM(COUNT_SPIS) AS COUNT_SPIS FROM VV_MK_LISTMATINDOC WHERE " +
            Filter() +
            " AND ((DELTA_COUNT=0) OR (COUNT_SPIS>0)) GROUP BY ID_VISITA, NameMaterial, CodeMaterial, NAMEEDISM, "
            "ID_SVC_MATERIALS, ID_EDISM ORDER BY NameMaterial, NAMEEDISM, SUM(REAL_COUNT)");
    else
        clListMatOfLLL_->SetCommandText("SELECT * FROM VV_MK_LISTMATINDOC WHERE " + Filter() +
                                        " AND ((DELTA_COUNT=0) OR (COUNT_SPIS>0)) ");
    clListMatOfLLL_->Open();
}

void Tfrm_LinkToStock::LoadLists() {
    LoadMaterials();
    LoadRests();
    LoadWrittenOff();
}

// The material's position is remembered by number and capped at the new count: from row 5 with 4
// left it goes to row 4. That matters because a fully written-off material leaves the list.
void Tfrm_LinkToStock::Reload() {
    const int at = clListMatOfDDD_->Active() ? clListMatOfDDD_->RecNo() : 0;
    LoadRests();
    LoadMaterials();
    if (at > 0 && !clListMatOfDDD_->IsEmpty()) clListMatOfDDD_->SetRecNo(std::min(at, clListMatOfDDD_->RecordCount()));
    LoadWrittenOff();
}

// ---- the write-offs

bool Tfrm_LinkToStock::OwnRest() const {
    const auto& r = *clRestMatOff_;
    // The list may show rests of every stock, so the stock is compared here and not assumed. The
    // clinic is compared only when there is a header to take it from.
    if (static_cast<int>(Number(r, "ID_PSTOCK")) != StockId) return false;
    return !HeaderSet || SameKey(FieldText(r, "idglobal_clinic"), FieldText(*HeaderSet, "idglobal_Clinic"));
}

// A record already in insert or edit state is reused; otherwise one is appended. Each call gives
// it a new position key. Without a header the document fields are left untouched, while the stock
// is set in any case.
void Tfrm_LinkToStock::AppendLine() {
    auto& line = *LineSet;
    if (!LinkEditing(line)) line.Append();
    line.FieldByName("gl_id_position").SetAsString(work_->NewGUID());
    if (HeaderSet) {
        Copy(line, "docum_Code", *HeaderSet, "DOCUM_CODE");
        Copy(line, "gl_id_docum", *HeaderSet, "gl_ID_DOCUM");
        Copy(line, "idglobal_Clinic", *HeaderSet, "idglobal_Clinic");
    }
    line.FieldByName("ID_PSTOCK").SetAsInteger(StockId);
}

void Tfrm_LinkToStock::PostLine() {
    // The header goes first, so a line is not posted while the document it belongs to is still
    // being edited.
    if (HeaderSet && LinkEditing(*HeaderSet) && SaveHeader) SaveHeader();
    if (LinkEditing(*LineSet)) LineSet->Post();
}

// The clicked column decides the unit: CMAX or NMAX counts in units of account, CMIN or NMIN in
// minimal units, and another column does nothing in manual mode. All refusals come before
// AppendLine, so they leave no half-filled record behind.
void Tfrm_LinkToStock::WriteOffFromRest(const std::string& column) {
    auto& m = *clListMatOfDDD_;
    auto& r = *clRestMatOff_;
    if (!m.Active() || m.IsEmpty() || !r.Active() || r.IsEmpty() || !LineSet) return;
    if (!OwnRest()) {
        vcl::ShowMessage("Вы не можете списывать материал с нерабочего склада ");
        return;
    }
    if (Number(m, "DELTA_COUNT") <= 0) {
        vcl::ShowMessage("Вы не можете списывать материал, т.к. связка установлена!");
        return;
    }
    // In automatic mode the chosen rest and column are not used; WriteOffMaterialAuto looks up
    // rests itself for the current material.
    if (ssg_ == 1) {
        if (vcl::MessageDlg("Выбрано автоматическое списание, осуществить?", vcl::mtConfirmation,
                            vcl::mbOK | vcl::mbCancel) == vcl::mrOk) {
            WriteOffMaterialAuto();
            Reload();
        }
        return;
    }
    const bool account = column == "CMAX" || column == "NMAX";
    const bool minimal = column == "CMIN" || column == "NMIN";
    if (!account && !minimal) return;
    const int unit = static_cast<int>(Number(m, "ID_EDISM"));
    if (static_cast<int>(Number(r, account ? "ID_E_P" : "ID_E_MIN")) != unit) {
        vcl::ShowMessage("Единицы измерения не совпадают!");
        return;
    }
    const double need = Number(m, "DELTA_COUNT");
    const double rest = Number(r, account ? "CMAX" : "CMIN");
    // The limit is the smaller of what is needed and what is there. Minimal units are proposed
    // whole: a need of 2.5 with 7 in stock proposes 2. The tiny addition keeps 2.9999999999 from
    // dropping to 2.
    const double maximum = std::min(need, rest);
    const double proposed = account ? maximum : std::floor(maximum + 1e-9);

    Tfrm_spis dialog(nullptr);
    dialog.lbAvailable->SetCaption(FieldText(r, account ? "NMAX" : "NMIN"));
    AppendLine();
    auto& line = *LineSet;
    line.FieldByName("ID_POSITION_P").SetAsInteger(static_cast<int>(Number(r, "IDP")));
    line.FieldByName("ID_EDISM").SetAsInteger(unit);
    line.FieldByName("COUNTS").SetAsFloat(proposed);
    // A missing or non-positive KTT falls back to 1, which also avoids dividing by zero. With a
    // price of 100 and KTT 10, a line in minimal units gets 10; one in units of account keeps 100.
    const double ktt = Number(r, "KTT") > 0 ? Number(r, "KTT") : 1;
    line.FieldByName("PRICE_INPUT").SetAsCurrency(rtl::Currency(account ? Number(r, "PRICE_INPUT")
                                                                         : Number(r, "PRICE_INPUT") / ktt));
    Copy(line, "ID_SVC_MATERIALS", r, "ID_SVC_MATERIALS");
    Copy(line, "PARENT_POS", m, "ID_SRV_SERV_MAT");
    Copy(line, "VALUE_TAX", r, "VALUE_TAX");
    Copy(line, "SN", r, "SN");
    Copy(line, "DE", r, "DE");
    // The box edits COUNTS of the new line directly, so the typed number is read from the record,
    // not from the dialog. The link is cut afterwards because dsLine_ outlives the dialog.
    dsLine_->SetDataSet(&line);
    dialog.edCount->SetDataSource(dsLine_.get());
    dialog.edCount->SetDataField("COUNTS");
    const int result = dialog.ShowModal();
    dialog.edCount->SetDataSource(nullptr);
    // An emptied box reads as 0 and is refused on OK like any quantity that is not positive.
    const double counted = line.FieldByName("COUNTS").IsNull() ? 0 : line.FieldByName("COUNTS").AsFloat();
    if (result == vcl::mrOk && (counted <= 0 || counted > maximum + 1e-9)) {
        vcl::ShowMessage("Превышено допустимое количество!");
        if (LinkEditing(line)) line.Cancel();
        return;
    }
    if (result == vcl::mrOk) {
        PostLine();
        Reload();
    } else if (LinkEditing(line)) {
        line.Cancel();
    }
}

// Works on the current material row and asks nothing; the callers confirm first and reload
// afterwards.
void Tfrm_LinkToStock::WriteOffMaterialAuto() {
    auto& m = *clListMatOfDDD_;
    if (!m.Active() || m.IsEmpty() || !LineSet) return;
    const std::string material = FieldText(m, "ID_SVC_MATERIALS");
    const std::string unit = FieldText(m, "ID_EDISM");
    // Both values enter the SQL without quotes, so an empty one would leave a condition with
    // nothing to compare to.
    if (material.empty() || unit.empty()) return;
    // the material's rows for the visit, each with its own material row
    const std::string sql = MaterialsSql(" AND ID_SVC_MATERIALS=" + material + " AND ID_EDISM=" + unit, true);
    data::TClientDataSet rows;
    try {
        work_->MakeProvider("clnvListMat");
        rows.SetRemoteServer(connection_);
        rows.SetProviderName("dsclnvListMat");
        rows.SetCommandText(sql);
        rows.Open();
    } catch (const rtl::Exception&) {
        vcl::ShowMessage("1> Ошибка в запросе: \r\n" + sql);
        return;
    }
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // Rests are matched by stock, material, unit of account and, with a header, clinic. As the
        // units already agree, no KTT conversion is needed here.
        const std::string restSql = "SELECT * FROM VV_MK_STOCKRESTSEE WHERE ID_PSTOCK=" + std::to_string(StockId) +
                                    " AND ID_SVC_MATERIALS= " + material + " AND ID_E_P=" + unit +
                                    (HeaderSet ? " AND idglobal_clinic=" +
                                                     TmySQL_Work::Quoted(FieldText(*HeaderSet, "idglobal_Clinic"))
                                               : std::string()) +
                                    " ORDER BY IDP";
        data::TClientDataSet rest;
        try {
            work_->MakeProvider("clnvRestMat");
            rest.SetRemoteServer(connection_);
            rest.SetProviderName("dsclnvRestMat");
            rest.SetCommandText(restSql);
            rest.Open();
        } catch (const rtl::Exception&) {
            vcl::ShowMessage("1> Ошибка в запросе: \r\n" + restSql);
            // Stops the remaining rows too; lines posted for earlier rows stay.
            return;
        }
        // A row without a matching rest is skipped before AppendLine, so no empty line is created
        // and the next rows still get their turn.
        if (rest.IsEmpty()) continue;
        AppendLine();
        auto& line = *LineSet;
        line.FieldByName("ID_POSITION_P").SetAsInteger(static_cast<int>(Number(rest, "IDP")));
        line.FieldByName("ID_EDISM").SetAsInteger(static_cast<int>(Number(rest, "ID_E_P")));
        // One rest serves each row, the first by IDP, and the line takes no more than it holds: 5
        // needed against 3 in that rest gives a line of 3.
        line.FieldByName("COUNTS").SetAsFloat(std::min(Number(rows, "DELTA_COUNT"), Number(rest, "CMAX")));
        Copy(line, "ID_SVC_MATERIALS", rest, "ID_SVC_MATERIALS");
        // Ties the line to the single material row rather than to the summed one, which is why the
        // rows were queried with their keys.
        Copy(line, "PARENT_POS", rows, "ID_SRV_SERV_MAT");
        // the rest's price and the rest of its data go with the line: the expense keeps its cost
        Copy(line, "PRICE_INPUT", rest, "PRICE_INPUT");
        Copy(line, "VALUE_TAX", rest, "VALUE_TAX");
        Copy(line, "SN", rest, "SN");
        Copy(line, "DE", rest, "DE");
        PostLine();
    }
}

void Tfrm_LinkToStock::WriteOffAllAuto() {
    if (vcl::MessageDlg("Выбрано автоматическое списание, осуществить?", vcl::mtConfirmation,
                        vcl::mbOK | vcl::mbCancel) != vcl::mrOk)
        return;
    auto& m = *clListMatOfDDD_;
    if (m.Active())
        for (int i = 1; i <= m.RecordCount(); ++i) {
            // The current row is the input of WriteOffMaterialAuto, so each one is made current in
            // turn. Reloading waits until after the loop: inside it, finished materials would drop
            // out and the row numbers would shift.
            m.SetRecNo(i);
            WriteOffMaterialAuto();
        }
    Reload();
}

void Tfrm_LinkToStock::miPositionInfoClick(vcl::TObject*) {
    vcl::ShowMessage("Информация по позиции материала, дата прихода на какой склад, кто поставщик, срок годности,  "
                     "номер накладной приходной, также можно показать цену постановки на склад ");
}

} // namespace storeroom
