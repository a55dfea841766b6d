// Directions ready for closing over the real server and the clinic web stand-in: no panel without them,
// the list and the doctor row of the document, and the close request with the GUIDs without braces and
// the operator and doctor as bare numbers.
#include "modules/clientcards/documents/TmkDirections.h"

#include "JournalWebFixture.h"

#include "common/foundation/TmySQL_Work.h"
#include "data/TClientDataSet.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

using clientcards::TmkDirectionsForm;
using clientcards::testing::JournalWebTest;

constexpr const char* kDocument = "{D1EC0000-0000-4000-8000-000000000001}";
constexpr const char* kOther = "{D1EC0000-0000-4000-8000-000000000002}";

class DirectionsTest : public JournalWebTest {
protected:
    std::unique_ptr<vcl::TForm> host;
    TmkDirectionsForm* panel = nullptr;

    void SetUp() override {
        JournalWebTest::SetUp();
        // Two directions of kDocument go in: D-10 has a null dt_close and is the one the panel
        // must offer, while D-11 already has a closing time and must stay out of the list. The
        // insert runs after the base SetUp because it works on the fixture's database.
        Exec(std::string("insert into dbo.repl_kiosk_directions (id_direct, idglobal_clinic, docum_Code, "
                         "gl_docum_code_close, dt_naprav, name_kind_naprav, open_doctor, open_operator, txt_comments, "
                         "dt_close) values (newid(), '") + kClinic + "', N'D-10', '" + kDocument +
             "', '20261215 10:00:00', N'Рентген', 42, 43, N'срочно', null), (newid(), '" + kClinic + "', N'D-11', '" +
             kDocument + "', '20261214 09:00:00', N'УЗИ', 42, 42, null, '20261215 12:00:00')");
        host = std::make_unique<vcl::TForm>(nullptr);
        host->SetBounds(0, 0, 900, 700);
        panel = new TmkDirectionsForm(host.get());
        panel->SetParent(host.get());
        panel->SetPanelSize(600, 400);
        // Hidden at the start, so a visible panel later proves that CheckDirectionsForClose showed
        // it.
        panel->SetVisible(false);
    }
    void TearDown() override {
        // The panel was created with the host as its owner and gets no delete of its own here, so
        // destroying the host ends both, ahead of the base teardown.
        host.reset();
        JournalWebTest::TearDown();
    }
};

TEST_F(DirectionsTest, ADocumentWithoutDirectionsToCloseShowsNoPanel) {
    // No row was inserted for kOther, so the check returns false, leaves the panel hidden and
    // posts nothing.
    EXPECT_FALSE(clientcards::CheckDirectionsForClose(*work, kOther, 42, *panel));
    EXPECT_FALSE(panel->Visible());
    EXPECT_TRUE(service.CallsTo("/rpc").empty());
}

TEST_F(DirectionsTest, TheOpenDirectionsAreListedAndOkClosesThemThroughTheWebService) {
    ASSERT_TRUE(clientcards::CheckDirectionsForClose(*work, kDocument, 42, *panel));
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Caption(), "Активные направления к закрытию");
    auto& list = *panel->DirectsFrame->List->clLoadData;
    ASSERT_EQ(list.RecordCount(), 1); // the closed one is not listed
    EXPECT_EQ(list.FieldByName("name_kind_naprav").AsString(), "Рентген");
    EXPECT_EQ(list.FieldByName("open_doctor_name").AsString(), "Иванова И.И.");
    // the doctors of the database's clinic, without the locked user
    EXPECT_GE(panel->DoctorsList().RecordCount(), 1);
    EXPECT_FALSE(panel->DoctorsList().Locate("NameDoc", std::string("Закрытый")));
    auto& row = panel->DirectsData();
    EXPECT_EQ(row.FieldByName("idDoctor").AsInteger(), 42);

    row.Edit();
    // The doctor moves from 42 to 43 while the operator stays 42, so the posted parameters show
    // which number came from the edited row and which from the argument of
    // CheckDirectionsForClose.
    row.FieldByName("idDoctor").SetAsInteger(43);
    panel->OkClick(panel);
    const auto calls = service.CallsTo("/rpc");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].RpcMethod, "directions.close-active");
    std::string clinic = row.FieldByName("idglobal_Clinic").AsString();
    std::string bare;
    // The request must carry the clinic without braces, so they are dropped from the row's value
    // before it is compared.
    for (char c : clinic)
        if (c != '{' && c != '}') bare += c;
    EXPECT_EQ(calls[0].Params, "{\"gl-docum-code\" : \"D1EC0000-0000-4000-8000-000000000001\",\"idglobal-clinic\" : \"" +
                                   bare + "\",\"operator\" : 42,\"doctor\" : 43}");
    EXPECT_FALSE(panel->Visible());
}

} // namespace
