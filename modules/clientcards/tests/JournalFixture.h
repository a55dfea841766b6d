#pragma once
// The documents journal of the card "K1" (pets group kPets) over the real server in-process: a central
// base (sys_db_identity.IsGlobal 1, the rows of every clinic in the repl_ tables) or a clinic's own base
// (IsGlobal 0, the counted rows in the clinic's own tables), and the journal tree on a panel of its own.
//
// The events, oldest first (all of 2025):
//   10.01 10:00  plan "Вакцинация" / "Ежегодная", open (image 63: dated before today)
//   12.01 09:30  call "Уточнение записи"
//   15.01 11:00  primary visit V1 of the own clinic, waiting, theme "Осмотр", with the documents D11
//                (kind OSM, 15.01 11:10) and D12 (kind PRM, second-version layout, 15.01 11:20); a
//                sub-document D111 under D11 with two referrals and one prescription form; the visit
//                has two services, one bill, a recommendation and a file; D11 has one bill
//   20.01 12:00  secondary visit V2 of another clinic, theme "Контроль"
//   01.02 08:00  home visit H1 with the document H11
//   05.02 10:00  hospital stay S1 (05.02 - 08.02, ready) with the discharge document S11 (QSV) and the
//                document S12 (OSM)
//   08.02 18:00  discharge from hospital
//   10.02 09:00  laboratory register R1 with the direction N1 ("Биохимия", "Петров П.П.") holding the
//                input document N11 (LBA), one service, the results "Глюкоза" and "Холестерин" and a bill
//   15.02 14:00  record to reception of the doctor "Иванова И.И."

#include "CardFixture.h"

#include "modules/clientcards/card/TmkTreeHistory.h"
#include "modules/clientcards/card/TmkTreeSettings.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/TreeView.h"

#include <memory>
#include <span>
#include <utility>
#include <string>
#include <vector>

namespace clientcards::testing {

class JournalTest : public CardTest {
protected:
    static constexpr const char* kPets = "{5B0C1D2E-3F40-4152-8364-75869708A9B0}";
    static constexpr const char* kOther = "{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}";
    static constexpr const char* kV1 = "A1000000-0000-0000-0000-000000000001";
    static constexpr const char* kD11 = "A1000000-0000-0000-0000-000000000011";
    static constexpr const char* kH1 = "A1000000-0000-0000-0000-000000000005";
    static constexpr const char* kS1 = "A1000000-0000-0000-0000-000000000006";
    static constexpr const char* kN1 = "A1000000-0000-0000-0000-000000000091";
    static constexpr const char* kPlan = "B2000000-0000-0000-0000-000000000001";
    static constexpr const char* kCall = "C3000000-0000-0000-0000-000000000001";
    static constexpr const char* kRecord = "D4000000-0000-0000-0000-000000000001";

    std::unique_ptr<vcl::TForm> host;
    vcl::TPanel* panel = nullptr;
    TmkTreeHistory* tree = nullptr;

    void SetUp() override {
        CardTest::SetUp();
        host = std::make_unique<vcl::TForm>(nullptr);
        host->SetBounds(0, 0, 600, 1400);
        panel = new vcl::TPanel(host.get());
        panel->SetParent(host.get());
        panel->SetBounds(0, 0, 600, 1400);
        tree = new TmkTreeHistory(panel);
        tree->RemoteServer = &connection;
        tree->idgr = kPets;
        tree->_self_idglobal_clinic = kClinic;
        tree->_self_iddoctor = "42";
        const std::string c = std::string("'") + kClinic + "'";
        const std::string o = std::string("'") + kOther + "'";
        Exec(std::string("update dbo.Pacients set idgr_pets='") + kPets + "' where IDKART='K1'");
        Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, docum_code_p, HH_DOC_CODE, IDKART, "
             "DatDoc, isDell, gl_docum_code, TDOC, N_US_KINDVIS, rsp_isSet, isReady, PeriodDTBeg, PeriodDTEnd, "
             "txShortName, txFIOOwner) values "
             "(" + c + ", 'V1', null, 'QV', 'K1', '20250115 11:00', 0, '" + kV1 + "', 2, N'Осмотр', 1, null, null, null, null, null), "
             "(" + c + ", 'D11', 'V1', 'OSM', 'K1', '20250115 11:10', 0, '" + kD11 + "', null, null, null, null, null, null, null, null), "
             "(" + c + ", 'D12', 'V1', 'PRM', 'K1', '20250115 11:20', 0, newid(), null, null, null, null, null, null, null, null), "
             "(" + c + ", 'D111', 'D11', 'OSM', 'K1', '20250115 11:30', 0, newid(), null, null, null, null, null, null, null, null), "
             "(" + o + ", 'V2', null, 'QV', 'K1', '20250120 12:00', 0, newid(), 3, N'Контроль', 0, null, null, null, null, null), "
             "(" + c + ", 'H1', null, 'QVV', 'K1', '20250201 08:00', 0, '" + kH1 + "', 5, null, null, null, null, null, null, null), "
             "(" + c + ", 'H11', 'H1', 'OSM', 'K1', '20250201 08:30', 0, newid(), null, null, null, null, null, null, null, null), "
             "(" + c + ", 'S1', null, 'QSG', 'K1', '20250205 10:00', 0, '" + kS1 + "', 6, null, null, 1, '20250205', '20250208', null, null), "
             "(" + c + ", 'S11', 'S1', 'QSV', 'K1', '20250208 17:00', 0, newid(), null, null, null, null, null, null, null, null), "
             "(" + c + ", 'S12', 'S1', 'OSM', 'K1', '20250206 09:00', 0, newid(), null, null, null, null, null, null, null, null), "
             "(" + c + ", 'S2', null, 'QSV', 'K1', '20250208 18:00', 0, newid(), 8, null, null, null, null, null, null, null), "
             "(" + c + ", 'R1', null, 'LBR', 'K1', '20250210 09:00', 0, newid(), 9, null, null, 0, null, null, null, null), "
             "(" + c + ", 'N1', 'R1', 'LBN', 'K1', '20250210 09:05', 0, '" + kN1 + "', null, null, null, null, null, null, N'Биохимия', N'Петров П.П.'), "
             "(" + c + ", 'N11', 'N1', 'LBA', 'K1', '20250210 09:10', 0, newid(), null, null, null, null, null, null, null, null)");
        Exec("insert into dbo.repl_AA_PL_LIST (guid_plan, idglobal_clinic, IDKART, DTPLAN, isclose, ParName, name_spis) "
             "values ('" + std::string(kPlan) + "', " + c + ", 'K1', '20250110 10:00', 0, N'Вакцинация', N'Ежегодная')");
        Exec("insert into dbo.repl_HH_HISTORY_CALLS (IDCALL, idglobal_clinic, IDKART, DTCALL, PRICHINA) values ('" +
             std::string(kCall) + "', " + c + ", 'K1', '20250112 09:30', N'Уточнение записи')");
        Exec("insert into dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, idKart) values ('" +
             std::string(kRecord) + "', " + c + ", 42, '20250215 14:00', 'K1')");
        Exec("insert into dbo.repl_lab_sinonim_documents (id_sinonim_doc, gl_docum_code, gl_IND_SERVICES, sinonim_name, "
             "idLabDocsPrint) values (newid(), '" + std::string(kN1) + "', 'E5000000-0000-0000-0000-000000000001', "
             "N'Глюкоза', 'F6000000-0000-0000-0000-000000000001'), (newid(), '" + std::string(kN1) +
             "', 'E5000000-0000-0000-0000-000000000002', N'Холестерин', null)");
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        host.reset();
        CardTest::TearDown();
    }

    // The rows counted under the documents: a central base keeps them in the repl_ tables of the
    // clinic, a clinic's own base in its own tables.
    void MakeCentral() {
        Exec("update dbo.sys_db_identity set IsGlobal=1");
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_AA_AA_CLIENT_SERVICE (gl_IND_SERVICES, idglobal_clinic, docum_code) values "
             "(newid(), " + c + ", 'V1'), (newid(), " + c + ", 'V1'), (newid(), " + c + ", 'N1')");
        Exec("insert into dbo.repl_AA_B_BILL (gl_id_bill, idglobal_clinic, docum_code) values "
             "(newid(), " + c + ", 'V1'), (newid(), " + c + ", 'D11'), (newid(), " + c + ", 'N1')");
        Exec("insert into dbo.repl_HH_RECOMEND (id_recomend, idglobal_clinic, docum_code) values (newid(), " + c + ", 'V1')");
        Exec("insert into dbo.repl_MK_ATF (IDFL, idglobal_clinic, DOCUM_CODE, RealFN) values (newid(), " + c +
             ", 'V1', 'snimok.jpg')");
        Exec("insert into dbo.repl_hh_napravlenie (id_napravlenie, idglobal_clinic, docum_code) values (newid(), " + c +
             ", 'D111'), (newid(), " + c + ", 'D111')");
        Exec("insert into dbo.repl_drug_prescription_forms (id_prescription_form, idglobal_clinic, docum_code) values "
             "(newid(), " + c + ", 'D111')");
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }
    void MakeLocal() {
        Exec("update dbo.sys_db_identity set IsGlobal=0");
        Exec("insert into dbo.AA_AA_CLIENT_SERVICE (ID_CLIENTA, docum_code) values ('CL1', 'V1'), ('CL1', 'V1')");
        Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, docum_code) values ('CL1', 'V1'), ('CL1', 'D11')");
        Exec("insert into dbo.HH_RECOMEND (id_recomend, docum_code) values (newid(), 'V1')");
        Exec("insert into dbo.MK_ATF (IDFL, DOCUM_CODE, RealFN) values (newid(), 'V1', 'snimok.jpg')");
        // referrals, prescriptions and the services and bills of a direction are always read from the
        // repl_ tables
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_hh_napravlenie (id_napravlenie, idglobal_clinic, docum_code) values (newid(), " + c +
             ", 'D111'), (newid(), " + c + ", 'D111')");
        Exec("insert into dbo.repl_drug_prescription_forms (id_prescription_form, idglobal_clinic, docum_code) values "
             "(newid(), " + c + ", 'D111')");
        Exec("insert into dbo.repl_AA_AA_CLIENT_SERVICE (gl_IND_SERVICES, idglobal_clinic, docum_code) values (newid(), " +
             c + ", 'N1')");
        Exec("insert into dbo.repl_AA_B_BILL (gl_id_bill, idglobal_clinic, docum_code) values (newid(), " + c + ", 'N1')");
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }
    // Every query from now on as "provider: text" (read by TakeQueries).
    void RecordQueries() {
        auto proxy = connection.proxy;
        proxy->local["as_getrecords"] = [this, raw = proxy.get()](std::span<rtl::Variant> args) {
            queries.push_back(args[0].AsString() + ": " + args[4].AsString());
            return raw->inner->InvokeByName("AS_GetRecords", com::InvokeKind::Method, args);
        };
    }
    std::vector<std::string> TakeQueries() { return std::exchange(queries, {}); }
    // The recorded queries whose text contains `part`.
    std::vector<std::string> QueriesWith(const std::string& part) const {
        std::vector<std::string> found;
        for (const auto& q : queries)
            if (q.find(part) != std::string::npos) found.push_back(q);
        return found;
    }
    std::vector<std::string> queries;

    // A journal setting of the doctor 42 in the own clinic.
    void Setting(int code, int value) {
        Exec("exec dbo.prsys_update_settings_treeparams " + std::to_string(code) + "," + std::to_string(value) + ",42,'" +
             kClinic + "'");
    }

    // The nodes in tree order, each as its level (two blanks a level) and caption.
    std::vector<std::string> Outline() const {
        std::vector<std::string> lines;
        for (auto* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
            lines.push_back(std::string(static_cast<std::size_t>(n->Level()) * 2, ' ') + n->Text());
        return lines;
    }
    // The first node whose caption starts with `prefix`.
    vcl::TTreeNode* Node(const std::string& prefix) const {
        for (auto* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text().rfind(prefix, 0) == 0) return n;
        return nullptr;
    }
    TsHrono* Entry(const std::string& prefix) const { return tree->Hronoces().FindByNode(Node(prefix)); }
};

} // namespace clientcards::testing
