// The documents journal of the card over the real server in-process (JournalFixture.h): the nodes,
// captions and images of every kind, the detail queries of each kind with their providers, a central and a
// clinic's own base, the short list and the selection after the load for each sort, the colours drawn, the
// questions about the selected node, failures during the load, and a load asked while one runs.

#include "JournalFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using clientcards::TsHrono;
using clientcards::testing::JournalTest;

// The complete journal as Outline() gives it: two blanks for each level, the events newest first
// and their details below them. The image cases refer to these lines by position, from 0 for the
// record to 29 for the plan, so an added or moved line shifts the indexes there.
const std::vector<std::string> kFullNewestFirst = {
    "Запись на прием 15.02.25 14:00 Иванова И.И.",
    "Реестр направлений 10.02.25 09:00",
    "  Биохимия,Петров П.П. N1 10.02.25 09:05",
    "    Блоки ввода:",
    "      Анализ крови 10.02.25 09:10",
    "    Услуги",
    "      Результаты:",
    "        Глюкоза",
    "        Холестерин",
    "    Счета",
    "Выписка из стационара",
    "Стационар-Гостиница  c 05.02 по 08.02",
    "  Выписка из стационара 08.02.25 17:00",
    "  Осмотр 06.02.25 09:00",
    "Вызов на 01.02.25 08:00",
    "  Осмотр 01.02.25 08:30",
    "Визит 20.01.25 12:00 Контроль",
    "Ожидание. Визит 15.01.25 11:00 Осмотр",
    "  Протокол операции 15.01.25 11:20",
    "  Осмотр 15.01.25 11:10",
    "    Осмотр",
    "      Направления 2 шт.",
    "      Рецепты: 1 шт.",
    "    Счета",
    "  Услуги",
    "  Счета",
    "  Рекомендации",
    "  Файлы",
    "Звонок 12.01.25 09:30 Уточнение записи",
    "План 10.01.25 10:00 Вакцинация Ежегодная",
};

TEST_F(JournalTest, ACentralBaseShowsEveryKindWithItsDetailsNewestFirst) {
    vcl::TDialogScript script;
    MakeCentral();
    // Setting 1100 holds the sort of the journal; with 2 the newest event comes first, and the
    // same number reaches the entries as KindSort and the query as @KindSort.
    Setting(1100, 2);
    tree->isTopOnly = false;
    tree->Load_Hronoses_Events();
    EXPECT_EQ(Outline(), kFullNewestFirst);
    // No box appeared during the load, so none of the detail queries reported a failure.
    EXPECT_EQ(script.Texts(), std::vector<std::string>{});
    // the images of every kind (normal, selected), by the node's position in tree order
    struct Case {
        int index;
        int kind, image, selected;
    } cases[] = {
        {0, 16, 77, 78},  {1, 14, 99, 99},   {2, 15, 100, 100}, {3, 18, 17, 17},  {4, 10, 74, 75},
        {5, 7, 15, 15},   {6, 17, 115, 114}, {7, 19, 117, 118}, {9, 5, 37, 37},   {10, 13, 90, 91},
        {11, 11, 95, 95}, {12, 10, 90, 91},  {13, 10, 74, 75},  {14, 2, 71, 70},  {16, 1, 72, 73},
        {17, 0, 26, 28},  {21, 6, 102, 101}, {22, 20, 121, 120}, {26, 8, 36, 36}, {27, 9, 81, 80},
        {28, 3, 59, 59},  {29, 4, 63, 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kFullNewestFirst[static_cast<std::size_t>(c.index)]);
        auto* node = tree->Items().Item(c.index);
        // The tree node and the journal entry are separate objects; this lookup leads from one to
        // the other, and the kind is kept by the entry while the images are kept by the node.
        auto* entry = tree->Hronoces().FindByNode(node);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->TypeHrono, c.kind);
        EXPECT_EQ(node->ImageIndex(), c.image);
        EXPECT_EQ(node->SelectedIndex(), c.selected);
    }
    // the visit's counts: its bill, and the files flag on the visit and its files group
    auto* visit = Entry("Ожидание.");
    // The entry's item is read as the type of a first visit, which is right for this caption
    // alone; another kind of entry holds another item type.
    auto* v = visit->ItemAs<clientcards::TVisit_1st>();
    EXPECT_TRUE(v->isBill);
    EXPECT_EQ(v->CountBills, 1);
    EXPECT_TRUE(v->rsp_isSet);
    EXPECT_TRUE(visit->isFiles);
    EXPECT_TRUE(Entry("Файлы")->isFiles);
    EXPECT_EQ(visit->KindSort, 2);
    EXPECT_TRUE(visit->isGlobal);
    // detail entries carry no sort and no date of their own, and take the central flag of their parent
    auto* doc = Entry("Осмотр 15.01.25");
    // The zero sort of a detail entry is not just a default: it is passed on when the entry asks
    // for its own details, as the direction N1 does with @OrderKind=0.
    EXPECT_EQ(doc->KindSort, 0);
    EXPECT_EQ(doc->DTSOB, 0);
    EXPECT_TRUE(doc->isGlobal);
    EXPECT_EQ(doc->GetDocumCode(), "D11");
}

TEST_F(JournalTest, EachKindAsksItsDetailsThroughItsProviderWithItsOwnBatch) {
    vcl::TDialogScript script;
    MakeCentral();
    Setting(1100, 2);
    tree->isTopOnly = false;
    // Recording starts before the load, because every query compared below is made during it.
    RecordQueries();
    tree->Load_Hronoses_Events();
    const std::string c = std::string("'") + kClinic + "'";
    // Starts with a line break and ends just before the code. Some expected texts have a blank in
    // front of it and some do not; that is how the queries are written, and the comparison is
    // exact.
    const std::string where = "\r\nwhere idglobal_clinic=" + c + " and docum_code=";
    // The four declarations and the final exec are the same for home visits, stays, registers and
    // directions; the set lines differ in their values and in the place of @OrderKind, so each
    // caller passes its own.
    auto detail = [&](const std::string& sets) {
        return "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @docum_code_parent nvarchar(150);\r\n"
               "declare @not_hh_doc_code nvarchar(10);\r\ndeclare @OrderKind int;\r\n" +
               sets +
               "\r\nexec dbo.prsys_karta_SeeListDetailsDocuments @idglobal_Clinic,@docum_code_parent, "
               "@not_hh_doc_code,@OrderKind;";
    };
    // the queries that ask about one document code, in their order
    auto of = [&](const std::string& code) {
        // The code is searched together with its quotes, so asking for D11 does not also return
        // the queries about D111. The order of recording is kept, which lets the tests compare the
        // sequence and not just the set.
        std::vector<std::string> found;
        for (const auto& q : queries)
            if (q.find("'" + code + "'") != std::string::npos) found.push_back(q);
        return found;
    };
    // a visit: its documents (central form, newest first), services, bills, lower-case recommendations, files
    EXPECT_EQ(of("V1"),
              (std::vector<std::string>{
                  "dsclgetdmnts: select A1.docum_code, A2.HH_DOC_NAME, A1.idglobal_clinic, A1.DatDoc, A1.isDell, "
                  "a1.gl_docum_code  from repl_hh_history_documents A1\r\nleft join cfg_HH_DOC_CODES A2 on  "
                  "A2.HH_DOC_CODE=A1.HH_DOC_CODE  \r\nwhere A1.idglobal_clinic=" + c +
                      " and A1.docum_code_p='V1'\r\nand (not (A1.HH_DOC_CODE='QV'))\r\norder by A1.DatDoc desc",
                  "dsclgetvissrv: select count(*) from [dbo].[repl_AA_AA_CLIENT_SERVICE] " + where + "'V1'",
                  "dsclgetvissrv: select count(*) from [dbo].[repl_AA_B_BILL] " + where + "'V1'",
                  "dsclgetvissrv: select count(*) from [dbo].[repl_HH_RECOMEND] " + where + "'V1'",
                  "dsclgetvissrv: select count(*) from [dbo].[repl_MK_ATF] " + where + "'V1'",
              }));
    // a document: sub-documents (always by clinic), services, bills, referrals, prescriptions,
    // upper-case recommendations, files
    EXPECT_EQ(of("D111"),
              (std::vector<std::string>{
                  "dsclgetdmntsd: select A1.docum_code, A2.HH_DOC_NAME, A1.idglobal_clinic, A1.isDell, a2.idFormVersion, "
                  "a1.gl_docum_code from repl_hh_history_documents A1\r\nleft join cfg_HH_DOC_CODES A2 on  "
                  "A2.HH_DOC_CODE=A1.HH_DOC_CODE  \r\nwhere A1.idglobal_clinic=" + c +
                      " and A1.docum_code_p='D111'\r\nand (not (A1.HH_DOC_CODE='QV'))",
                  "dsclgetvissrvd: select count(*) from [dbo].[repl_AA_AA_CLIENT_SERVICE] " + where + "'D111'",
                  "dsclgetvissrvd: select count(*) from [dbo].[repl_AA_B_BILL] " + where + "'D111'",
                  "dsclgetvissrvdfg: select count(*) from [dbo].[repl_hh_napravlenie]" + where + "'D111';",
                  "dsclgetreceptsd: select count(*) from [dbo].[repl_drug_prescription_forms]" + where + "'D111';",
                  "dsclgetvissrvd: SELECT count(*) FROM [dbo].[repl_HH_RECOMEND]" + where + "'D111'",
                  "dsclgetvissrvd: select count(*) from [dbo].[repl_MK_ATF] " + where + "'D111'",
              }));
    // a home visit: the detail batch with the sort first, then its counts
    EXPECT_EQ(of("H1"), (std::vector<std::string>{
                            "dsclgetdmntsdw: " + detail("set @OrderKind=2;\r\nset @idglobal_Clinic=" + c +
                                                        ";\r\nset @docum_code_parent='H1';\r\nset @not_hh_doc_code='QV';"),
                            "dsclgetvissrvdw: select count(*) from [dbo].[repl_AA_AA_CLIENT_SERVICE] " + where + "'H1'",
                            "dsclgetvissrvdw: select count(*) from [dbo].[repl_AA_B_BILL] " + where + "'H1'",
                            "dsclgetvissrvdw: SELECT count(*) FROM [dbo].[repl_HH_RECOMEND]" + where + "'H1'",
                            "dsclgetvissrvdw: select count(*) from [dbo].[repl_MK_ATF] " + where + "'H1'",
                        }));
    // a hospital stay: the sort set last
    EXPECT_EQ(of("S1").front(), "dsclgetdmntsdw: " + detail("set @idglobal_Clinic=" + c +
                                                            ";\r\nset @docum_code_parent='S1';\r\nset "
                                                            "@not_hh_doc_code='QSG';\r\nset @OrderKind=2;"));
    // a register's directions, and a direction's documents asked with the order 0 of a detail entry,
    // its services (central), its results by its global code and its bills
    EXPECT_EQ(of("R1").front(), "dsclgetdmntsdw: " + detail("set @OrderKind=2;\r\nset @idglobal_Clinic=" + c +
                                                            ";\r\nset @docum_code_parent='R1';\r\nset "
                                                            "@not_hh_doc_code='LBR';"));
    // The bills come last here and the results are missing from this list: they are asked by the
    // direction's global code, so they do not contain 'N1' and are checked separately below.
    EXPECT_EQ(of("N1"), (std::vector<std::string>{
                            "dsclgetdmntsdw: " + detail("set @OrderKind=0;\r\nset @idglobal_Clinic=" + c +
                                                        ";\r\nset @docum_code_parent='N1';\r\nset @not_hh_doc_code='LBN';"),
                            "dsclgetvissrvdw: select count(*) from [dbo].[repl_AA_AA_CLIENT_SERVICE] " + where + "'N1'",
                            "dsclgetvissrvdw: select count(*) from [dbo].[repl_AA_B_BILL] " + where + "'N1'",
                        }));
    // One direction in the journal has results, so this query appears once, with the global code
    // in braces.
    EXPECT_EQ(QueriesWith("fnsys_lab_ListDocumentsOfSinonimsOnNaprav"),
              std::vector<std::string>{"dsclgetsinonimdocs: declare @gl_docum_code uniqueidentifier;\r\nset "
                                       "@gl_docum_code='{A1000000-0000-0000-0000-000000000091}';\r\nselect distinct "
                                       "sinonim_name, idLabDocsPrint, gl_IND_SERVICES from "
                                       "dbo.fnsys_lab_ListDocumentsOfSinonimsOnNaprav(@gl_docum_code)"});
    // calls, plans, records and discharges ask nothing
    EXPECT_EQ(QueriesWith(kCall), std::vector<std::string>{});
    // S2 is a discharge: its code turns up in no query, in contrast to the stay S1.
    EXPECT_EQ(QueriesWith("'S2'"), std::vector<std::string>{});
    // the journal itself
    EXPECT_EQ(QueriesWith("prsys_fn_tab_makehronologic_newVariant"),
              std::vector<std::string>{"dsclvarhronos: declare @idgr uniqueidentifier;\r\ndeclare @KindSort int;\r\n"
                                       "declare @isTopOnly bit;\r\ndeclare @CountTopRecords int;\r\nset @idgr='" +
                                       std::string(kPets) +
                                       "'\r\nset @KindSort=2\r\nset @CountTopRecords=10\r\nset @isTopOnly=0\r\nexec "
                                       "dbo.prsys_fn_tab_makehronologic_newVariant @idgr, @KindSort, @isTopOnly, "
                                       "@CountTopRecords;"});
}

TEST_F(JournalTest, AClinicsOwnBaseLoadsThroughTheSameProcedureAndCountsItsOwnTables) {
    vcl::TDialogScript script;
    MakeLocal();
    Setting(1100, 2);
    tree->isTopOnly = false;
    RecordQueries();
    tree->Load_Hronoses_Events();
    // The outline is the same as for a central base, so the two ways of reading differ in their
    // queries and flags and not in what the user sees.
    EXPECT_EQ(Outline(), kFullNewestFirst);
    // The flag is off in a clinic's own base and on in the central test; the detail queries follow
    // it.
    EXPECT_FALSE(Entry("Ожидание.")->isGlobal);
    // Compared with the central form, the visit's count tables lose their repl_ prefix and the
    // clinic condition disappears, leaving the document code as the whole filter. The documents
    // query keeps its table and drops just the clinic.
    const std::vector<std::string> visit = {
        "dsclgetdmnts: select A1.docum_code, A2.HH_DOC_NAME, A1.idglobal_clinic, A1.DatDoc, A1.isDell, "
        "a1.gl_docum_code  from repl_hh_history_documents A1\r\nleft join cfg_HH_DOC_CODES A2 on  "
        "A2.HH_DOC_CODE=A1.HH_DOC_CODE  \r\nwhere  A1.docum_code_p='V1'\r\nand (not (A1.HH_DOC_CODE='QV'))\r\norder "
        "by A1.DatDoc desc",
        "dsclgetvissrv: select count(*) from [dbo].[AA_AA_CLIENT_SERVICE] \r\nwhere docum_code='V1'",
        "dsclgetvissrv: select count(*) from [dbo].[AA_B_BILL] \r\nwhere docum_code='V1'",
        "dsclgetvissrv: select count(*) from [dbo].[HH_RECOMEND] \r\nwhere docum_code='V1'",
        "dsclgetvissrv: select count(*) from [dbo].[MK_ATF] \r\nwhere docum_code='V1'",
    };
    // The whole sequence of queries about the visit, so an extra or repeated query fails the test
    // as much as a changed one.
    EXPECT_EQ(QueriesWith("'V1'"), visit);
    // a direction's services and bills are always counted in the central form
    EXPECT_EQ(QueriesWith("[repl_AA_B_BILL]").size(), 1u);
    EXPECT_EQ(script.Texts(), std::vector<std::string>{});
}

TEST_F(JournalTest, TheShortListAndTheSelectionFollowTheSort) {
    Exec("delete from dbo.repl_mkrtu_record_to_priem"); // the newest event is then the register
    // Setting 1300 limits the short list: with 3, the short cases below show three events and the
    // node that offers the rest.
    Setting(1300, 3);
    // An empty roots list means that the roots are not compared in that case. With sort 2 the
    // first root is selected, with sort 1 the last node in tree order, and with sorts 0 and 3
    // nothing. The expanded flag equals topOnly in all six cases.
    struct Case {
        int sort;
        bool topOnly;
        std::vector<std::string> roots;
        std::string selected; // the selected node's caption, empty for none
        bool expanded;
    } cases[] = {
        {2, true,
         {"Реестр направлений 10.02.25 09:00", "Выписка из стационара", "Стационар-Гостиница  c 05.02 по 08.02",
          "... Показать остальные узлы"},
         "Реестр направлений 10.02.25 09:00", true},
        {1, true,
         {"... Показать остальные узлы", "Стационар-Гостиница  c 05.02 по 08.02", "Выписка из стационара",
          "Реестр направлений 10.02.25 09:00"},
         "Счета", true}, // the last node in tree order: the bills of the newest register's direction
        {1, false, {}, "Счета", false},
        {2, false, {}, "Реестр направлений 10.02.25 09:00", false},
        {0, true, {}, "", true},
        {3, false, {}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sort) + (c.topOnly ? " short" : " full"));
        vcl::TDialogScript script;
        // The data are built again for every case, which is why the tables of details are emptied
        // at the end of the loop body.
        MakeCentral();
        Setting(1100, c.sort);
        tree->isTopOnly = c.topOnly;
        tree->Load_Hronoses_Events();
        std::vector<std::string> roots;
        for (const auto& r : tree->Items().Roots()) roots.push_back(r->Text());
        if (!c.roots.empty()) {
            EXPECT_EQ(roots, c.roots);
        }
        // The node offering the rest needs both the short list and sort 1 or 2: the case with sort
        // 0 asks for the short list and must not have it. It stands last with the newest first and
        // first with the oldest first.
        const bool hasMore = std::find(roots.begin(), roots.end(), "... Показать остальные узлы") != roots.end();
        EXPECT_EQ(hasMore, c.topOnly && (c.sort == 1 || c.sort == 2));
        // Without a selection the text is empty, which is what the cases with sorts 0 and 3
        // expect.
        EXPECT_EQ(tree->Selected() ? tree->Selected()->Text() : "", c.selected);
        // A short list is shown with its events opened and a full one with them closed; the stay
        // is a fit witness because it has children in both.
        EXPECT_EQ(Node("Стационар")->Expanded(), c.expanded);
        // Empties the tables the detail counts are read from before the next case calls
        // MakeCentral again.
        Exec("delete from dbo.repl_AA_AA_CLIENT_SERVICE; delete from dbo.repl_AA_B_BILL; delete from dbo.repl_HH_RECOMEND; "
             "delete from dbo.repl_MK_ATF; delete from dbo.repl_hh_napravlenie; delete from dbo.repl_drug_prescription_forms");
    }
}

TEST_F(JournalTest, AnAnimalWithoutHistoryShowsOnlyTheMoreNodeInTheShortList) {
    // A group of animals with no events, so whatever the tree shows comes from the load itself.
    tree->idgr = "{00000000-0000-0000-0000-0000000000AA}";
    for (int sort : {1, 2}) {
        Setting(1100, sort);
        tree->isTopOnly = true;
        tree->Load_Hronoses_Events();
        ASSERT_EQ(Outline(), std::vector<std::string>{"... Показать остальные узлы"});
        // The single node is first and last at once, so both sorts select it.
        EXPECT_EQ(tree->Selected(), tree->Items().GetFirstNode());
        // the node has no entry: nothing about it can be asked
        EXPECT_EQ(tree->sHronoSelected(), nullptr);
        EXPECT_FALSE(tree->CanPrintNode());
        EXPECT_FALSE(tree->NodeHasBill());
        EXPECT_EQ(tree->GetGlobalCodeOfNode(), "");
        // An index of -1 means that the node is drawn without an image.
        EXPECT_EQ(tree->Items().GetFirstNode()->ImageIndex(), -1);
        // The full list has nothing left to offer, so even that node is gone, and the selection
        // with it.
        tree->isTopOnly = false;
        tree->Load_Hronoses_Events();
        EXPECT_EQ(tree->Items().Count(), 0);
        EXPECT_EQ(tree->Selected(), nullptr);
    }
}

TEST_F(JournalTest, TheSelectedNodeAnswersItsCodesPrintAndBill) {
    MakeCentral();
    Setting(1100, 2);
    tree->isTopOnly = false;
    tree->Load_Hronoses_Events();
    // The captions are beginnings of the node texts, and the first match counts. A group answers
    // with the global code of the entry it belongs to: the recommendations give the visit's code
    // and the services the direction's, while the files group and the discharge give none.
    struct Case {
        const char* caption;
        std::string global;
        bool print, bill;
    } cases[] = {
        {"Ожидание.", std::string("{") + kV1 + "}", true, true},
        {"Осмотр 15.01.25", std::string("{") + kD11 + "}", true, true},
        {"Вызов на", std::string("{") + kH1 + "}", true, false},
        {"Стационар-Гостиница", std::string("{") + kS1 + "}", true, false},
        {"Звонок", std::string("{") + kCall + "}", false, false},
        {"План", std::string("{") + kPlan + "}", false, false},
        {"Запись на прием", std::string("{") + kRecord + "}", false, false},
        {"Биохимия", std::string("{") + kN1 + "}", true, false},
        {"Рекомендации", std::string("{") + kV1 + "}", true, false},
        {"Услуги", std::string("{") + kN1 + "}", false, false}, // the first services group: the direction's
        {"Глюкоза", std::string("{") + kN1 + "}", false, false},
        {"Файлы", "", false, false},
        {"Выписка из стационара", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Fatal, so a caption that is not found ends the test and does not turn into a cleared
        // selection.
        ASSERT_NE(Node(c.caption), nullptr);
        tree->SetSelected(Node(c.caption));
        EXPECT_EQ(tree->GetGlobalCodeOfNode(), c.global);
        EXPECT_EQ(tree->CanPrintNode(), c.print);
        EXPECT_EQ(tree->NodeHasBill(), c.bill);
    }
    // the bills group of the visit has a bill; the laboratory result names its template and service
    tree->SetSelected(Node("Счета"));
    EXPECT_TRUE(tree->NodeHasBill());
    // The template and the service belong to one laboratory result. The next one has no template,
    // and the answer must then be empty and not that of the node selected before.
    tree->SetSelected(Node("Глюкоза"));
    EXPECT_EQ(tree->GetLabTemplateOfNode(), "{F6000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(tree->GetLabServiceOfNode(), "{E5000000-0000-0000-0000-000000000001}");
    tree->SetSelected(Node("Холестерин"));
    EXPECT_EQ(tree->GetLabTemplateOfNode(), "");
    // selecting by a document code: the first entry with exactly that code; an unknown code changes nothing
    tree->prsys_SelectNodeByDocumentCode("D11");
    EXPECT_EQ(tree->Selected(), Node("Осмотр 15.01.25"));
    tree->prsys_SelectNodeByDocumentCode("d11");
    tree->prsys_SelectNodeByDocumentCode("NONE");
    EXPECT_EQ(tree->Selected(), Node("Осмотр 15.01.25"));
    // With no selection the questions answer with an empty code and false.
    tree->SetSelected(nullptr);
    EXPECT_EQ(tree->GetGlobalCodeOfNode(), "");
    EXPECT_FALSE(tree->CanPrintNode());
}

// The font and background of a node's text as drawn last.
struct Drawn {
    vcl::TColor font, back;
    bool bold;
};
// Finds how a text was painted last. The search runs from the end to the latest text operation
// with exactly this text, then further back to the nearest filled rectangle, which is its
// background. With fill A, text, fill B, text the answer is the second text on B. A text that was
// not painted gives clNone for both colours.
Drawn DrawnText(const std::vector<vcl::TDrawOp>& ops, const std::string& text) {
    const auto last = std::find_if(ops.rbegin(), ops.rend(), [&](const vcl::TDrawOp& op) {
        return op.Kind == vcl::TDrawKind::Text && op.Text == text;
    });
    if (last == ops.rend()) return {vcl::clNone, vcl::clNone, false};
    // The base of a reverse iterator points one past its element, so one step back gives the same
    // operation as a forward iterator.
    const auto t = std::prev(last.base());
    // A reverse iterator made from t begins at the operation just before it, so fills painted
    // after the text are not considered.
    const auto fill = std::find_if(std::make_reverse_iterator(t), ops.rend(),
                                   [](const vcl::TDrawOp& op) { return op.Kind == vcl::TDrawKind::FillRect; });
    return {t->FontColor, fill == ops.rend() ? vcl::clNone : fill->BrushColor, (t->FontStyle & vcl::fsBold) != 0};
}

TEST_F(JournalTest, NodesAreDrawnInTheColoursOfTheirClinicAndState) {
    MakeCentral();
    Setting(1100, 2);
    tree->isTopOnly = false;
    // A tall control and the full expansion below bring the nested nodes into the painted area; a
    // node that is not painted would come back as clNone.
    tree->SetBounds(0, 0, 600, 1400);
    tree->Load_Hronoses_Events();
    tree->FullExpand();
    // System colours are turned into plain RGB values first, because they are compared with the
    // colours recorded in the drawing.
    const vcl::TColor window = vcl::ColorToRGB(tree->Color());
    const vcl::TColor highlight = vcl::ColorToRGB(vcl::clHighlight);
    const vcl::TColor text = vcl::ColorToRGB(tree->Font().Color());
    // a node selected while the tree has the focus, or while the focus is elsewhere (the tree hides
    // its selection then: the node keeps the colours it has when not selected)
    enum Selection { None, Focused, Unfocused };
    // Each row names a node, its selection state and the colours expected. The rows for one
    // caption differ just in the state, so they show which part of the look follows the selection:
    // the bold style does not change in them.
    struct Case {
        const char* caption;
        Selection selection;
        vcl::TColor font, back;
        bool bold;
    } cases[] = {
        {"Ожидание. Визит 15.01.25 11:00 Осмотр", None, vcl::clNavy, static_cast<vcl::TColor>(0x00CFFEFE),
         true},
        {"Ожидание. Визит 15.01.25 11:00 Осмотр", Focused, vcl::clBlack, static_cast<vcl::TColor>(0x0003B5C2),
         true},
        {"Ожидание. Визит 15.01.25 11:00 Осмотр", Unfocused, vcl::clNavy,
         static_cast<vcl::TColor>(0x00CFFEFE), true},
        // another clinic's visit: the same light font on the dark background, selected or not
        {"Визит 20.01.25 12:00 Контроль", None, static_cast<vcl::TColor>(0x0099F5FD),
         static_cast<vcl::TColor>(0x007B5446), true},
        {"Визит 20.01.25 12:00 Контроль", Focused, static_cast<vcl::TColor>(0x0099F5FD),
         static_cast<vcl::TColor>(0x007B5446), true},
        {"Вызов на 01.02.25 08:00", None, vcl::clNavy, window, true},
        {"Вызов на 01.02.25 08:00", Focused, vcl::clWhite, highlight, true},
        {"Вызов на 01.02.25 08:00", Unfocused, vcl::clNavy, window, true},
        {"Стационар-Гостиница  c 05.02 по 08.02", None, vcl::clNavy, window, true},
        {"Осмотр 06.02.25 09:00", None, vcl::clNavy, window, true},
        {"Протокол операции 15.01.25 11:20", Focused, vcl::clWhite, highlight, true},
        {"Протокол операции 15.01.25 11:20", Unfocused, vcl::clNavy, window, true},
        // a discharge has no clinic: drawn as another clinic's
        {"Выписка из стационара", None, vcl::clGray, window, false},
        // calls, files groups and laboratory nodes keep the default drawing
        {"Звонок 12.01.25 09:30 Уточнение записи", None, text, window, false},
        {"Файлы", None, text, window, false},
        {"Глюкоза", None, text, window, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + (c.selection == Focused     ? " selected"
                                               : c.selection == Unfocused ? " selected, focus elsewhere"
                                                                          : ""));
        // The selection and the focus are both set before painting, since the colours depend on
        // the two together.
        tree->SetSelected(c.selection != None ? Node(c.caption) : nullptr);
        if (c.selection == Focused)
            tree->SetFocus();
        else
            host->SetFocusedControl(nullptr);
        const auto d = DrawnText(tree->PaintToOps(), c.caption);
        EXPECT_EQ(d.font, c.font);
        EXPECT_EQ(d.back, c.back);
        EXPECT_EQ(d.bold, c.bold);
    }
    // a home visit of another clinic: red, regular; its document grey, regular
    Exec(std::string("update dbo.repl_hh_history_documents set idglobal_clinic='") + kOther +
         "' where docum_code in ('H1', 'H11')");
    tree->Load_Hronoses_Events();
    tree->FullExpand();
    // Both nodes are checked with the home visit selected and not selected; its red font has to
    // stay in either state.
    for (bool selected : {false, true}) {
        tree->SetSelected(selected ? Node("Вызов на") : nullptr);
        if (selected) tree->SetFocus();
        const auto ops = tree->PaintToOps();
        const auto home = DrawnText(ops, "Вызов на 01.02.25 08:00");
        EXPECT_EQ(home.font, vcl::clRed);
        EXPECT_FALSE(home.bold);
        const auto doc = DrawnText(ops, "Осмотр 01.02.25 08:30");
        EXPECT_EQ(doc.font, vcl::clGray);
        EXPECT_FALSE(doc.bold);
    }
}

TEST_F(JournalTest, PlanAndStayImagesFollowTheirStateAndToday) {
    // The updates run on one database and add up, so the order of the rows matters. The stay S1
    // becomes an isolation ward through TDOC=7 in one row, and the next row changes isReady alone
    // and still finds it under the new caption.
    struct Case {
        const char* update;
        const char* caption;
        int image, selected;
    } cases[] = {
        {"update dbo.repl_AA_PL_LIST set isclose=1", "План", 62, 62},
        {"update dbo.repl_AA_PL_LIST set isclose=0, DTPLAN='20250110 10:00'", "План", 63, 63},
        // today, earlier in the day than now
        {"update dbo.repl_AA_PL_LIST set isclose=0, DTPLAN='20250115 08:00'", "План", 55, 55},
        {"update dbo.repl_hh_history_documents set isDell=1, isReady=1 where docum_code='S1'", "Стационар", 13, 13},
        {"update dbo.repl_hh_history_documents set isDell=0, isReady=0 where docum_code='S1'", "Стационар", 87, 87},
        {"update dbo.repl_hh_history_documents set TDOC=7, isReady=1 where docum_code='S1'", "Изолятор-Инфекция", 96, 97},
        {"update dbo.repl_hh_history_documents set isReady=0 where docum_code='S1'", "Изолятор-Инфекция", 88, 89},
        {"update dbo.repl_hh_history_documents set isDell=1 where docum_code='V1'", "Ожидание.", 83, 83},
        {"update dbo.repl_hh_history_documents set isDell=1 where docum_code='V2'", "Визит 20.01", 85, 85},
        {"update dbo.repl_hh_history_documents set isDell=1 where docum_code='H1'", "Вызов", 84, 84},
        {"update dbo.repl_hh_history_documents set isDell=1 where docum_code='D11'", "Осмотр 15.01", 82, 82},
        {"update dbo.repl_hh_history_documents set isDell=1 where docum_code='R1'", "Реестр", 13, 13},
        {"update dbo.repl_hh_history_documents set isDell=1 where docum_code='N1'", "Биохимия", 13, 13},
    };
    // The clock is fixed at noon on 15 January 2025. A plan for 08:00 that day is earlier than now
    // and still gets the image of today (55), while one for 10 January gets the image of a past
    // day (63).
    rtl::SetNowHook([] { return rtl::EncodeDateTime(2025, 1, 15, 12, 0, 0, 0); });
    Setting(1100, 2);
    tree->isTopOnly = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        // The change is made in the database and read by a new load, so the image comes from
        // stored data and not from the node shown before.
        Exec(c.update);
        tree->Load_Hronoses_Events();
        auto* node = Node(c.caption);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ImageIndex(), c.image);
        EXPECT_EQ(node->SelectedIndex(), c.selected);
    }
    // The hook is global, so it is removed for the tests that follow.
    rtl::SetNowHook(nullptr);
}

TEST_F(JournalTest, VisitCaptionsFollowTheSettings) {
    // The first number switches the word for a visit on or off, the second puts the date before
    // the description (1) or after it (2), and the third adds the document code at the end. With
    // 0, 2, 1 the second visit reads as its description, then the date, then V2.
    struct Case {
        int seeVisit, order, number;
        const char* primary;
        const char* secondary;
    } cases[] = {
        {1, 1, 0, "Ожидание. Визит 15.01.25 11:00 Осмотр", "Визит 20.01.25 12:00 Контроль"},
        {0, 1, 0, "Ожидание. 15.01.25 11:00 Осмотр", "20.01.25 12:00 Контроль"},
        {1, 2, 0, "Ожидание. Визит Осмотр 15.01.25 11:00", "Визит Контроль 20.01.25 12:00"},
        {0, 2, 1, "Ожидание. Осмотр 15.01.25 11:00 V1", "Контроль 20.01.25 12:00 V2"},
        // values other than 0 and 1 leave the flags as they were (on from the case before)
        {7, 1, 5, "Ожидание. 15.01.25 11:00 Осмотр V1", "20.01.25 12:00 Контроль V2"},
    };
    Setting(1100, 2);
    tree->isTopOnly = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.primary);
        // All three settings are written before the load, which builds the captions from them.
        Setting(1301, c.seeVisit);
        Setting(1305, c.order);
        Setting(1310, c.number);
        tree->Load_Hronoses_Events();
        // Both kinds of visit are checked, as the primary one has its own prefix in front of the
        // part that the settings change.
        EXPECT_NE(Node(c.primary), nullptr);
        EXPECT_NE(Node(c.secondary), nullptr);
    }
}

TEST_F(JournalTest, AFailingCountEndsTheDetailsOfItsTopLevelEntryAndTheLoadGoesOn) {
    vcl::TDialogScript script;
    // The failures are reported in boxes, which have to be accepted for the load to go on.
    script.SetAcceptPlainMessages(true);
    MakeCentral();
    Setting(1100, 2);
    tree->isTopOnly = false;
    // the files of documents can no longer be counted
    Exec("drop table dbo.repl_MK_ATF");
    tree->Load_Hronoses_Events();
    const auto lines = Outline();
    // the visit keeps what came before the failure: its first document (whose own files count failed)
    const auto visit = std::find(lines.begin(), lines.end(), "Ожидание. Визит 15.01.25 11:00 Осмотр");
    ASSERT_NE(visit, lines.end());
    // The line after the visit is its first document, and the one after that is already the next
    // event: the second document and the visit's own groups were not reached.
    EXPECT_EQ(*std::next(visit), "  Протокол операции 15.01.25 11:20");
    EXPECT_EQ(*std::next(visit, 2), "Звонок 12.01.25 09:30 Уточнение записи");
    // the register ends inside its direction's document, and keeps what came before
    EXPECT_NE(Node("Анализ крови"), nullptr);
    // The direction's results are asked after its documents, so a failure in a document leaves
    // them out.
    EXPECT_EQ(Node("Глюкоза"), nullptr);
    // entries without details still load
    EXPECT_NE(Node("План"), nullptr);
    EXPECT_NE(Node("Запись на прием"), nullptr);
    int reports = 0;
    // Counts the boxes that start with this text; the rest of each message is not compared.
    for (const auto& t : script.Texts())
        if (t.rfind("Err LoadDetails()  ", 0) == 0) ++reports;
    EXPECT_EQ(reports, 5); // the register, the stay, the home visit and the two visits
}

TEST_F(JournalTest, AListThatCannotBeOpenedShowsItsQueryByKind) {
    MakeCentral();
    Setting(1100, 2);
    tree->isTopOnly = false;
    // Home visits, stays and registers list their details through this procedure, while visits use
    // a plain select. Dropping it breaks the first three and leaves the visits whole.
    Exec("drop procedure dbo.prsys_karta_SeeListDetailsDocuments");
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    // The answer is tied to the box that contains H1's query, so the yes goes to the home visit.
    // The other two boxes are plain messages and are accepted by the line above.
    script.Answer("set @docum_code_parent='H1';", vcl::mrYes); // the home visit's box
    tree->Load_Hronoses_Events();
    // the home visit's box copies the query; the stay and the register show the query alone
    EXPECT_NE(vcl::Clipboard().AsText().find("set @docum_code_parent='H1';"), std::string::npos);
    std::vector<std::string> boxes;
    for (const auto& t : script.Texts()) boxes.push_back(t);
    // Counts the boxes that begin directly with the query. The home visit's box has the query too,
    // but not at its start, so it is not among the two.
    const auto queryOnly = std::count_if(boxes.begin(), boxes.end(),
                                         [](const std::string& t) { return t.rfind("declare @idglobal_Clinic", 0) == 0; });
    EXPECT_EQ(queryOnly, 2);
    // the load goes on: the visits below still have their documents
    EXPECT_NE(Node("Протокол операции"), nullptr);
    // The home visit's own entry remains possible, but its document cannot be listed any more.
    EXPECT_EQ(Node("Осмотр 01.02.25"), nullptr);
}

TEST_F(JournalTest, ALoadAskedWhileOneRunsIsIgnored) {
    vcl::TDialogScript script;
    MakeCentral();
    Setting(1100, 2);
    tree->isTopOnly = false;
    RecordQueries();
    int asked = 0;
    // a message let through by the progress window asks for another load
    os::EventLoop::Main().Post([&] {
        ++asked;
        // The flag is already set when the message arrives, and it is what the second request
        // meets.
        EXPECT_TRUE(tree->Loading());
        tree->Load_Hronoses_Events();
    });
    tree->Load_Hronoses_Events();
    // Exactly one run proves that the nested request was really made; without it the checks below
    // would pass for the wrong reason.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(tree->Loading());
    EXPECT_EQ(Outline(), kFullNewestFirst);
    // A nested load that was carried out would ask for the journal a second time.
    EXPECT_EQ(QueriesWith("prsys_fn_tab_makehronologic_newVariant").size(), 1u);
}

TEST_F(JournalTest, TheJournalOfAnotherLoadKeepsNothingOfTheEarlierOne) {
    MakeCentral();
    Setting(1100, 2);
    tree->isTopOnly = false;
    tree->Load_Hronoses_Events();
    // The counts of the first load are the measure for the second: an entry or document left over
    // would make the second count larger.
    const int entries = tree->Hronoces().Count();
    const int documents = tree->Documents.Count();
    tree->Load_Hronoses_Events();
    EXPECT_EQ(tree->Hronoces().Count(), entries);
    EXPECT_EQ(tree->Documents.Count(), documents);
    // In a full list each line of the tree has its entry; the node offering the rest, which has
    // none, is absent here.
    EXPECT_EQ(static_cast<int>(Outline().size()), entries + 0);
}

// The attached-files frame as a recording fake.
struct RecordingFiles : clientcards::IJournalFilesFrame {
    std::vector<std::string> loads;
    // Keeps the arguments as one line of text, with the last flag written as a word, so one
    // comparison covers the code, the clinic and the base.
    void LoadFilesOfDocument(remote::TCustomRemoteServer*, const std::string& code, const std::string& clinic,
                             bool central) override {
        loads.push_back(code + " " + clinic + (central ? " central" : " local"));
    }
};

TEST_F(JournalTest, TheFilesPanelShowsTheFilesOfANodeWithFilesAndHidesOtherwise) {
    MakeCentral();
    Setting(1100, 2);
    tree->isTopOnly = false;
    tree->Load_Hronoses_Events();
    vcl::TPanel files(nullptr);
    RecordingFiles frame;
    struct Case {
        const char* caption;
        bool visible;
    } cases[] = {{"Ожидание.", true}, {"Файлы", true}, {"Звонок", false}, {"Осмотр 15.01.25", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        frame.loads.clear();
        // The panel starts in the state opposite to the one expected, so the call has to change it
        // in every case and cannot pass by doing nothing.
        files.SetVisible(!c.visible);
        tree->SetSelected(Node(c.caption));
        tree->SeeListFiles(&files, &frame);
        EXPECT_EQ(files.Visible(), c.visible);
        // The visit and its files group ask for the same document, V1, so the group passes on the
        // code of its visit. A hidden panel must not cause any loading.
        EXPECT_EQ(frame.loads, c.visible ? std::vector<std::string>{std::string("V1 ") + kClinic + " central"}
                                         : std::vector<std::string>{});
    }
}

TEST_F(JournalTest, FilesAreAttachedOnlyToEntriesOfTheOwnClinic) {
    MakeCentral();
    Setting(1100, 2);
    tree->isTopOnly = false;
    tree->Load_Hronoses_Events();
    // The paths are written in the Windows form, and MapPath gives the real place for them on the
    // machine running the test.
    std::filesystem::create_directories(os::MapPath("c:\\docs"));
    // The length of 7 is given explicitly: the data hold a zero byte after the fourth letter, and
    // a string built without the length would stop there.
    std::ofstream(os::MapPath("c:\\docs\\snimok.jpg"), std::ios::binary) << std::string("JPEG\0\x01\x02", 7);
    std::ofstream(os::MapPath("c:\\docs\\analiz.pdf"), std::ios::binary) << "%PDF-1.4";
    // no node, a call (no clinic) and another clinic's visit: nothing is asked or stored
    struct Refused {
        const char* caption; // none: no node selected
        const char* box;
    } refused[] = {{nullptr, "Узел не выбран !"},
                   {"Звонок", "Добавление возможно только к объектам созданным в вашей клинике!"},
                   {"Визит 20.01", "Добавление возможно только к объектам созданным в вашей клинике!"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.box);
        // A new script for each case, so the single expected box is that of the case.
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        tree->SetSelected(r.caption ? Node(r.caption) : nullptr);
        tree->AddFiles();
        EXPECT_EQ(script.Texts(), std::vector<std::string>{r.box});
    }
    vcl::TDialogScript script;
    // The second file does not exist on the disk. It stands between the other two, so the test
    // also shows that skipping it does not end the loop over the files.
    script.AnswerFiles({"c:\\docs\\snimok.jpg", "c:\\docs\\missing.txt", "c:\\docs\\analiz.pdf"});
    tree->SetSelected(Node("Осмотр 15.01.25"));
    // Recording starts after the first load, so the journal query counted at the end can come just
    // from the reload that follows the adding.
    RecordQueries();
    tree->AddFiles();
    EXPECT_EQ(script.Problems(), "");
    ASSERT_FALSE(script.Shown().empty());
    EXPECT_EQ(script.Shown().front().Request.Caption, "Выберите файл для документа D11");
    data::TClientDataSet rows;
    // The order by name makes the rows match the loop below, which names analiz.pdf first and
    // moves to the next row after each pass.
    work->OpenQuery("select RealFN, IDDOCTOR, ismooved, newpath, DOCUM_CODE from dbo.MK_ATF order by RealFN",
                    "clattachedrows", rows);
    ASSERT_EQ(rows.RecordCount(), 2); // the missing file skipped
    for (const char* name : {"analiz.pdf", "snimok.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rows.FieldByName("RealFN").AsString(), name);
        EXPECT_EQ(rows.FieldByName("IDDOCTOR").AsInteger(), 42);
        EXPECT_TRUE(rows.FieldByName("ismooved").AsBoolean());
        // The path is made of the year and month of the current day, for example 2025_01 in
        // January 2025.
        EXPECT_EQ(rows.FieldByName("newpath").AsString(), rtl::FormatDateTime("yyyy_mm", rtl::Date()));
        EXPECT_EQ(rows.FieldByName("DOCUM_CODE").AsString(), "D11");
        rows.Next();
    }
    // the bytes of each file, kept by the server
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"analiz.pdf", "%PDF-1.4"},
                                      {"snimok.jpg", std::string("JPEG\0\x01\x02", 7)}}) {
        SCOPED_TRACE(name);
        data::TClientDataSet file;
        // The file is read back on its own by name, and its bytes are compared in full, including
        // the zero byte of the picture.
        work->OpenQuery("select IDFL, FFFL01 from dbo.MK_ATF where RealFN='" + name + "'", "clattachedfile", file);
        ASSERT_TRUE(file.Active());
        EXPECT_EQ(file.FieldByName("FFFL01").AsBytes(), bytes);
    }
    // the journal is loaded again
    EXPECT_EQ(QueriesWith("prsys_fn_tab_makehronologic_newVariant").size(), 1u);
}

} // namespace
