#pragma once
// A frame with an informational caption and "Сохранить" for two bound datasets: the document header
// (dsclHistory) and a user table's row (dsclUserTablesSee). The personal-template frame creates it in
// the renderer's container, beneath it.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <functional>
#include <string>

namespace vcl {
class TDataSourceComponent;
}

namespace clientcards {

class TFr_Universal : public vcl::TFrame {
public:
    explicit TFr_Universal(vcl::TComponent* owner);

    vcl::TRzPanel* RzPanel1;
    vcl::TRzLabel* RzLabel1;
    vcl::TRzButton* RzButton1; // "Сохранить"
    vcl::TcxDBVerticalGrid* cxDBVerticalGrid1;
    vcl::TDataSourceComponent* dsclHistory;
    vcl::TDataSourceComponent* dsclUserTablesSee;
    // The owning document takes the user row's DOCUM_CODE after a save.
    std::function<void(const std::string& docum_code)> OnDocumCode;

    // "Сохранить": the header posted when editing; the user row posted, its DOCUM_CODE handed to the
    // document, a template row ("clDOCSHab") applied to the server ("Сохраняем данные..." first; a
    // refused change gives "Ошибка обновления шаблона" and is undone), and the row refreshed.
    void Save();

private:
    static const vcl::TMethodTable<TFr_Universal>& Methods();
    void RzButton1Click(vcl::TObject*) { Save(); }
};

} // namespace clientcards
