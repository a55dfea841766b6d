// The fixed sections of a visit document that its kind's flags switch on (a group in the page host's left
// menu, a page with its tab sheet and the clinical frame that edits it), the services and bills frames,
// and the catalogue page set of second-version kinds.

#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/documents/Tfr_Monitoring.h"
#include "modules/clientcards/documents/Tfr_PlanDiagnostiki.h"
#include "modules/clientcards/documents/Tfr_SetDocToControl.h"
#include "modules/clientcards/documents/Tfr_VactinNewSee.h"

#include "common/documents/Tfr_newListDiagnosSee.h"
#include "common/documents/Tfr_newVidRecomendation.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/VendorClasses.h"

#include <charconv>
#include <exception>
#include <functional>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// A section's frame on its page's panel, prepared and loaded; null when the section has no frame here.
using FrameMaker = vcl::TControl* (*)(Tmkrt_Document& doc, vcl::TPanel& panel);

// One row of the section table. On tests the document's flags, Group and Item are menu texts, and
// Page, Code and Kind are copied into the page. Code is also what IsCode compares to pick out the
// special cases, so a code changed in the table has to change in those calls too. Kind is not
// unique: vaccinations and the plan both use 2.
struct Section {
    bool (*On)(const Tmkrt_Document&);
    const char* Group;
    const char* Page;
    const char* Code;
    int Kind;
    const char* Item;
    FrameMaker Make;
};

// The frame is owned by the panel, gets its server and the header data set first, and loads last,
// because both loads run on what was set before them.
vcl::TControl* MakeDiagnoses(Tmkrt_Document& doc, vcl::TPanel& panel) {
    auto* frame = new common::Tfr_newListDiagnosSee(&panel);
    frame->SetParent(&panel);
    frame->SetAlign(vcl::alClient);
    frame->SetRemoteServer(doc.RemoteServer());
    // The handler keeps a reference to the document, so the document has to outlive the frame's
    // save button.
    frame->rztbSave->OnClick = [&doc](vcl::TObject* sender) { doc.SaveButtonClick(sender); };
    frame->dsclPervPriem()->SetDataSet(&doc.HeaderData());
    frame->LoadAll_new_Diagnos();
    frame->LoadOldDiagnoses();
    return frame;
}

// Bound to the server and to the header before the load, as in MakeDiagnoses; the vaccinations are
// read at once, not when the page is opened.
vcl::TControl* MakeVaccinations(Tmkrt_Document& doc, vcl::TPanel& panel) {
    auto* frame = new Tfr_VactinNewSee(&panel);
    frame->SetParent(&panel);
    frame->SetAlign(vcl::alClient);
    frame->SetRemoteServer(doc.RemoteServer());
    frame->dsDocInfo()->SetDataSet(&doc.HeaderData());
    frame->LoadVaccinations();
    return frame;
}

// One frame serves two flags, h_PlanDiagnost and h_ExecProcedures; either of them brings up both
// memos. It gets no remote server and no load call, just the header data set.
vcl::TControl* MakePlan(Tmkrt_Document& doc, vcl::TPanel& panel) {
    auto* frame = new Tfr_PlanDiagnostiki(&panel);
    frame->SetParent(&panel);
    frame->dsDocInfo()->SetDataSet(&doc.HeaderData());
    for (vcl::TcxDBMemo* memo : {frame->mmPlan, frame->mmProcedures}) {
        memo->OnMouseUp = [&doc](vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
            doc.MemoMouseUp(sender, static_cast<int>(button), shift, x, y);
        };
        // An empty handler replaces whatever was set on the memo before, so a double click runs no
        // frame code.
        memo->OnDblClick = [](vcl::TObject*) {};
    }
    return frame;
}

// Works on the header data set alone: no load call is made here, unlike the diagnoses or
// vaccinations.
vcl::TControl* MakeFeeding(Tmkrt_Document& doc, vcl::TPanel& panel) {
    auto* frame = new Tfr_REcomKormleniePonvel(&panel);
    frame->SetParent(&panel);
    frame->SetRemoteServer(doc.RemoteServer());
    frame->dsDoc()->SetDataSet(&doc.HeaderData());
    return frame;
}

// Kept in the page's Frame; its editing page is loaded when its item is clicked.
vcl::TControl* MakeRecommendations(Tmkrt_Document& doc, vcl::TPanel& panel) {
    auto* frame = new common::Tfr_newVidRecomendation(&panel);
    frame->SetParent(&panel);
    frame->SetAlign(vcl::alClient);
    frame->SetRemoteServer(doc.RemoteServer());
    frame->dsDoc()->SetDataSet(&doc.HeaderData());
    frame->Login = doc.Login;
    frame->SetPrintForm(doc.WebForm);
    return frame;
}

// Readings are loaded while the section is being built, so an exception from the load is caught in
// Load_Dopolnitelnoe_menu and leaves the page without a finished frame.
vcl::TControl* MakeMonitoring(Tmkrt_Document& doc, vcl::TPanel& panel) {
    auto* frame = new Tfr_Monitoring(&panel);
    frame->SetParent(&panel);
    frame->SetAlign(vcl::alClient);
    frame->SetRemoteServer(doc.RemoteServer());
    frame->dsDocInfo()->SetDataSet(&doc.HeaderData());
    frame->LoadReadings();
    return frame;
}

// The header, the server and the login are all in place before the two loads, departments first
// and then controls.
vcl::TControl* MakeControls(Tmkrt_Document& doc, vcl::TPanel& panel) {
    auto* frame = new Tfr_SetDocToControl(&panel);
    frame->SetParent(&panel);
    frame->SetAlign(vcl::alClient);
    frame->SetRemoteServer(doc.RemoteServer());
    frame->dsDoc()->SetDataSet(&doc.HeaderData());
    frame->Login = doc.Login;
    frame->LoadDepartments();
    frame->LoadControls();
    return frame;
}

// Declared ahead because kSections needs its address; the body stands in a later unnamed namespace
// block, which is the same namespace within one source file.
vcl::TControl* MakeDirections(Tmkrt_Document& doc, vcl::TPanel& panel);

// In the order the sections are added.
const Section kSections[] = {
    {[](const Tmkrt_Document& d) { return d.H_MONITORS; }, "Мониторинг", "Мониторинг показателей...", "monitor_pok", 1,
     "Показатели", MakeMonitoring},
    {[](const Tmkrt_Document& d) { return d.H_VACTIN; }, "Вакцинации", "Вакцинации", "make_vactinations", 2,
     "Список сделанных вакцин", MakeVaccinations},
    {[](const Tmkrt_Document& d) { return d.h_PlanDiagnost || d.h_ExecProcedures; }, "План диагностики и вып.процедуры",
     "План диагностики и вып.процедуры", "make_plandianost", 2, "План диагностики и вып.процедуры", MakePlan},
    {[](const Tmkrt_Document& d) { return d.H_DIAGNOS; }, "Диагнозы", "Диагнозы", "make_diagnos", 3, "Внести диагнозы",
     MakeDiagnoses},
    {[](const Tmkrt_Document& d) { return d.H_RECOMEND; }, "Рекомендации", "Рекомендации", "make_recomendation", 4,
     "Внести рекомендации", MakeRecommendations},
    {[](const Tmkrt_Document& d) { return d.H_RECOMKORM; }, "Кормление", "Рекомендации по кормлению",
     "make_korm_recomendation", 5, "Рекомендации по кормлению", MakeFeeding},
    {[](const Tmkrt_Document& d) { return d.H_CONTROL; }, "Контроль", "Контроль", "make_control", 6,
     "Поставить на контроль", MakeControls},
    {[](const Tmkrt_Document& d) { return d.H_NAPRAV; }, "Направления", "Направления к ...", "make_naprav", 7,
     "Направить ...", MakeDirections},
};

// Goes through std::string to compare the characters; == on two const char* would compare
// addresses.
bool IsCode(const Section& s, const char* code) {
    return std::string(s.Code) == code;
}

} // namespace

namespace {

// The list comes from a registered factory. Without a factory, or when the document hands back no
// list, the result is null and the section keeps its menu group and an empty page.
vcl::TControl* MakeDirections(Tmkrt_Document& doc, vcl::TPanel& panel) {
    IDocumentDirectionsFactory* factory = DocumentDirectionsFactory();
    if (!factory) return nullptr;
    IDocumentDirections* list = doc.SetDirectionsList(factory->Create(&panel));
    if (!list) return nullptr;
    list->SetRemoteServer(doc.RemoteServer());
    list->SetDocumentSource(doc.GetHeaderSource());
    TmySQL_Work& work = list->SqlWork();
    work.ClinicId = doc.IdGlobalClinic;
    work.Login = doc.Login;
    data::TClientDataSet doctor;
    // Finds the doctor's number by the login. A row holding 17 gives 17; a failed query, no row or
    // a NULL gives 0, and the list is loaded all the same.
    work.OpenQuery("select idDoctor from mkuser where mklog=" + TmySQL_Work::Quoted(doc.Login), "clNaprIdDoctor",
                   doctor);
    list->SetIdDoctor(doctor.Active() && !doctor.IsEmpty() && !doctor.Fields()[0].IsNull() ? doctor.Fields()[0].AsInteger()
                                                                                        : 0);
    list->LoadData();
    return list->Control();
}

} // namespace

// Walks kSections in order and builds a group, a page, a sheet and a frame for each section whose
// flag is on, then prepares the services and bills frames. UserId is fetched first because the
// bills frame is given it at the end.
void Tmkrt_Document::Load_Dopolnitelnoe_menu() {
    UserId = GetUserId();
    for (const Section& section : kSections) {
        if (!section.On(*this)) continue;
        const bool diagnoses = IsCode(section, "make_diagnos");
        // In second-version kinds these two sections get no group or page here. Without a
        // catalogue they are skipped altogether.
        if (FormVersion == 2 && (diagnoses || IsCode(section, "make_recomendation"))) {
            // reached through the catalogue's own items
            if (Catalogue) {
                // Both items hang under "xd0", the group that LoadConteiner_newSystem_Document
                // adds before it calls this method.
                if (diagnoses)
                    Catalogue->AddMenuItem("xd0", "xd1", "Диагнозы");
                else
                    Catalogue->AddMenuItem("xd0", "xd2", "Рекомендации");
            }
            continue;
        }
        // Guards one section at a time: an exception is shown and the loop goes on with the next
        // section.
        try {
            vcl::TGroupBarGroup& group = groupBar_->AddGroup(section.Group);
            group.SetEnabled(true);
            group.SetVisible(true);
            Tmkrt_DocumentPage& page = pages_.Add();
            page.Caption = section.Page;
            page.Code = section.Code;
            page.Kind = section.Kind;
            // Ties the item to the page through page.Index, so the page must already be in pages_.
            // The click handler copies the item's pointer and does not refer to the loop's locals,
            // which are gone by the time of a click.
            auto addItem = [&] {
                vcl::TGroupBarItem& item = group.AddItem(section.Item, -1, page.Index);
                vcl::TGroupBarItem* clicked = &item;
                item.OnClick = [this, clicked](vcl::TObject*) { PageItemClick(clicked); };
                return &item;
            };
            // The diagnoses item is made early and kept in the page, where CheckDiagnoses later
            // changes its image. The other sections add theirs after the frame and do not keep it.
            if (diagnoses) page.MenuItem = addItem();
            // Creates the tab sheet that the next line uses as the panel's owner, so it cannot be
            // moved below it.
            page.AddSheet(*pageControl_);
            auto* panel = new vcl::TPanel(page.TabSheet);
            panel->SetParent(page.TabSheet);
            panel->SetAlign(vcl::alClient);
            // a frame that fails keeps its group, page and item
            try {
                vcl::TControl* frame = section.Make ? section.Make(*this, *panel) : nullptr;
                if (IsCode(section, "make_recomendation")) page.Frame = frame;
            } catch (const std::exception& e) {
                vcl::ShowMessage(e.what());
            }
            if (!diagnoses) addItem();
        } catch (const std::exception& e) {
            vcl::ShowMessage(e.what());
        }
    }
    // Server, document source and login go in before the loads. An exception skips the remaining
    // steps of this frame but not the bills below.
    if (H_USLUG && services_) {
        try {
            services_->SetRemoteServer(remoteServer_);
            services_->SetDocumentSource(headerSource_.get());
            services_->SetLogin(Login);
            services_->LoadClientServices();
            services_->LoadAllMaterials();
            services_->GetUserIdByLogin(Login);
            services_->ApplyRights();
        } catch (const std::exception& e) {
            vcl::ShowMessage(e.what());
        }
    }
    if (H_BILLS && bills_) {
        try {
            bills_->SetRemoteServer(remoteServer_);
            bills_->SetDocumentSource(headerSource_.get());
            bills_->SetIdGlobalClinic(IdGlobalClinic);
            bills_->SetUserId(UserId);
            bills_->LoadData();
            bills_->SetWebForm(WebForm);
        } catch (const std::exception& e) {
            vcl::ShowMessage(e.what());
        }
    }
}

// Prepares the catalogue in a fixed order: connection and user, data source and document code,
// pages, the "xd0" group, then the extra sections and the default page. With no catalogue it stops
// after the reference lists, and the extra sections are not loaded from here.
void Tmkrt_Document::LoadConteiner_newSystem_Document() {
    LoadSpravochniks();
    if (!Catalogue) return;
    Catalogue->Show();
    Catalogue->SetHhDocCode(DocKind);
    TmySQL_Work& work = Catalogue->SqlWork();
    work.SetRemoteServer(remoteServer_);
    sqlWork_->Login = Login;
    work.Login = sqlWork_->Login;
    work.Password = sqlWork_->Password;
    try {
        // If the lookup throws, the login is shown in a message, work.UserId keeps its former
        // value and loading goes on.
        const std::string id = work.GetUserIdByLogin(Login, IdGlobalClinic);
        int value = 0;
        // Takes the leading digits: "57" gives 57, while an empty or non-numeric text leaves the 0
        // set above.
        std::from_chars(id.data(), id.data() + id.size(), value);
        work.UserId = value;
    } catch (const std::exception& e) {
        vcl::MessageDlg("Логин " + Login + "\r fn_getIDGroupDoctorByLogin -> " + e.what(), vcl::mtError, vcl::mbOK);
    }
    Catalogue->SetDataSource(documentSource_.get());
    Catalogue->SetGlDocumCode(GetGlDocumCode());
    Catalogue->LoadPages();
    Catalogue->SetWebForm(WebForm);
    // Has to come before Load_Dopolnitelnoe_menu, which puts its diagnoses and recommendations
    // items into this group.
    Catalogue->AddMenuGroup("xd0", "Дополнительно");
    Catalogue->SetHeaderDataSet(headerData_.get());
    // An error among the extra sections is shown, and the default page is still opened.
    try {
        Load_Dopolnitelnoe_menu();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("Load_Dopolnitelnoe_menu()->") + e.what());
    }
    Catalogue->OpenDefaultPage();
}

} // namespace clientcards
