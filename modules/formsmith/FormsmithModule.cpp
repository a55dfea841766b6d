// The entries of libformsmith.so, the document type designer: four plain C functions by the module entry
// contract (common/entry/ModuleEntry.h): EditorSee (four arguments; a caller that pushes a fifth has it
// ignored), LoadNM_Modul, HideNM_Modul, CloseNM_Modul. Each runs inside common::RunEntry, so no exception
// leaves it; the texts arrive as Windows-1251 and go on as UTF-8.

#include "common/entry/ModuleEntry.h"
#include "modules/formsmith/entry/FormsmithState.h"
#include "modules/formsmith/catalogs/Directions.h"
#include "modules/formsmith/catalogs/MandatoryFields.h"
#include "modules/formsmith/catalogs/Questionnaires.h"
#include "modules/formsmith/catalogs/WorkSheets.h"
#include "modules/formsmith/templates/TemplateScreens.h"

using common::EntryText;

namespace {
// the designer menu's pages that other folders build
[[maybe_unused]] const bool kPagesRegistered = (formsmith::RegisterTemplatePages(), formsmith::RegisterDirectionPages(),
                                                 formsmith::RegisterMandatoryFieldPages(),
                                                 formsmith::RegisterWorkSheetPages(),
                                                 formsmith::RegisterQuestionnairePages(), true);
} // namespace

CORVALT_MODULE_ENTRY void EditorSee(common::AppHandle app, common::Server server, common::Text login,
                                    common::Text password) {
    common::RunEntry([&] { formsmith::EditorSee(app, server, EntryText(login), EntryText(password)); });
}

CORVALT_MODULE_ENTRY void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top, common::Server server,
                                       common::Text login, common::Text password) {
    common::RunEntry([&] {
        formsmith::LoadNM_Modul(app, value1, value2, top, server, EntryText(login), EntryText(password));
    });
}

CORVALT_MODULE_ENTRY void HideNM_Modul() {
    common::RunEntry([] { formsmith::HideNM_Modul(); });
}

CORVALT_MODULE_ENTRY void CloseNM_Modul() {
    common::RunEntry([] { formsmith::CloseNM_Modul(); });
}
