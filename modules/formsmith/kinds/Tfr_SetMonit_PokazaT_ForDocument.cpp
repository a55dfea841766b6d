/*
 * Shows which monitoring indicators a document kind has in force now and lets the user add further
 * ones. LoadIndicators fills two lists with complementary queries, so an indicator in force for
 * the kind appears on the left and is kept out of the right. AddChosen sends the id behind the
 * chosen right-hand line to the server and then loads both lists again. SetRemoteServer and
 * KindCode have to be set before the first load, which is the order ShowKindIndicators follows.
 */
#include "modules/formsmith/kinds/Tfr_SetMonit_PokazaT_ForDocument.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

namespace formsmith {

using common::TmySQL_Work;

Tfr_SetMonit_PokazaT_ForDocument::Tfr_SetMonit_PokazaT_ForDocument(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_SetMonit_PokazaT_ForDocument.vfm");
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    lbActive = FindAs<vcl::TListBox>(*this, "lbActive");
    lbAll = FindAs<vcl::TListBox>(*this, "lbAll");
    FindAs<vcl::TButton>(*this, "btAdd")->OnClick = [this](vcl::TObject*) { AddChosen(); };
    // ">>" has no action
}

void Tfr_SetMonit_PokazaT_ForDocument::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

void Tfr_SetMonit_PokazaT_ForDocument::LoadIndicators() {
    const std::string code = TmySQL_Work::Quoted(KindCode);
    data::TClientDataSet active;
    // A row counts as in force when the server's current time lies between dtbeg and dtend, or
    // when dtend is NULL, whatever its dtbeg. The second query repeats this test inside NOT IN, so
    // a change to one must be made in the other.
    common::OpenProvided(*work_, active, "clmonitactive",
                         TmySQL_Work::Lines({" DECLARE @DC varchar(5)  ", " declare @DT datetime    ", "SET @DC=" + code,
                                             "SEt @dt=getDate()      ",
                                             "select A1.*, A2.nPokazat from dbo.HH_MONITOR_DOCSPOKAZ A1",
                                             "LEFT JOIN dbo.HH_MONITOR_POKAZ A2 ON A2.IdPokazat=A1.idPokaz  ",
                                             "where A1.HH_DOC_CODE=@DC           ",
                                             "AND ((@DT BETWEEN A1.dtbeg and A1.dtend) OR  (A1.dtend IS NULL) )",
                                             "ORDER BY A1.idp  "}));
    lbActive->Items().Clear();
    for (active.First(); !active.Eof(); active.Next()) lbActive->Items().Add(active.FieldByName("nPokazat").AsString());

    data::TClientDataSet all;
    common::OpenProvided(*work_, all, "clmonitall",
                         TmySQL_Work::Lines({" DECLARE @DC varchar(5)  ", " declare @DT datetime    ", "SET @DC=" + code,
                                             "SEt @dt=getDate()      ", "  SELECT * FROM dbo.HH_MONITOR_POKAZ  ",
                                             " WHERE NOT idPokazat IN (   ", "select idPokaz from dbo.HH_MONITOR_DOCSPOKAZ ",
                                             "where HH_DOC_CODE=@DC           ",
                                             "AND ((@DT BETWEEN dtbeg and dtend) OR  (dtend IS NULL) )",
                                             ")  ORDER BY idn"}));
    lbAll->Items().Clear();
    // Cleared and filled together with lbAll, because AddChosen uses a line's position to find its
    // id here.
    allIds_.clear();
    for (all.First(); !all.Eof(); all.Next()) {
        lbAll->Items().Add(all.FieldByName("nPokazat").AsString());
        allIds_.push_back(all.FieldByName("IdPokazat").AsString());
    }
}

void Tfr_SetMonit_PokazaT_ForDocument::AddChosen() {
    const int chosen = lbAll->ItemIndex();
    if (chosen < 0 || chosen >= lbAll->Items().Count()) return;
    // the chosen text looked up among the lines
    const std::string text = lbAll->Items()[chosen];
    for (int i = 0; i < lbAll->Items().Count() && i < static_cast<int>(allIds_.size()); ++i) {
        if (lbAll->Items()[i] != text) continue;
        common::ExecProvided(*work_, "clmonitall",
                             " EXEC dbo.pr_MONITOR_InsParametr " + TmySQL_Work::Quoted(allIds_[i]) + "," +
                                 TmySQL_Work::Quoted(KindCode));
        // The reload rebuilds lbAll and allIds_ while the loop is still over them, so the return
        // after it is needed: going on would scan the new lines and could add a second indicator.
        LoadIndicators();
        return;
    }
}

void ShowKindIndicators(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& kindCode,
                        const std::string& kindName) {
    vcl::TForm form(owner);
    form.SetCaption("Мониторинг. " + kindName);
    form.SetPosition(vcl::poScreenCenter);
    auto* frame = new Tfr_SetMonit_PokazaT_ForDocument(&form);
    frame->SetParent(&form);
    // The window takes its size from the frame as laid out in the form file, so this comes before
    // alClient, after which the frame follows the window instead.
    form.SetWidth(frame->Width() + 20);
    form.SetHeight(frame->Height() + 30);
    frame->SetAlign(vcl::alClient);
    frame->SetRemoteServer(server);
    frame->KindCode = kindCode;
    frame->LoadIndicators();
    form.ShowModal();
}

} // namespace formsmith
