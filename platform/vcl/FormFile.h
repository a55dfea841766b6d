#pragma once
// Form files: a form or frame keeps its designed components in a text component stream beside its
// code ("Name.vfm": "object Form1: TForm1 ... end"). corvalt_form_files() in cmake/Corvalt.cmake builds
// each file into its library; the constructor reads it into the live form, binding events by method
// name through a table the class declares, and then reaches its components by name and class:
//
//   const vcl::TMethodTable<TOrderForm>& TOrderForm::Methods() {
//       static const vcl::TMethodTable<TOrderForm> table{{"btnOkClick", &TOrderForm::btnOkClick}};
//       return table;
//   }
//   TOrderForm::TOrderForm(vcl::TComponent* owner) : TForm(owner) {
//       vcl::ReadFormFile(*this, "OrderForm.vfm", Methods());
//       btnOk = vcl::FindAs<vcl::TButton>(*this, "btnOk");
//       DoCreate();
//   }

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/ComponentStream.h"

namespace vcl {

// Built-in form files by file name ("OrderForm.vfm"); the generated source of corvalt_form_files()
// makes one of these per file.
class TFormFileResource {
public:
    TFormFileResource(const char* name, std::string_view text);
};
// The text of a built-in form file; EComponentError "Form file X is not built in" when there is none.
std::string_view FormFileText(std::string_view name);
// The file read into a component tree (parsed once per process, then shared).
const TStreamNode& FormFileNode(std::string_view name);

// The methods a form's file may bind its events to, by name.
template <class Form> class TMethodTable {
public:
    struct Entry {
        template <class... A>
        Entry(const char* name, void (Form::*method)(A...))
            : Name(name), Bind([method](Form& form) -> std::any {
                  return std::function<void(A...)>(
                      [&form, method](A... args) { (form.*method)(std::forward<A>(args)...); });
              }) {}
        std::string Name;
        std::function<std::any(Form&)> Bind;
    };
    TMethodTable(std::initializer_list<Entry> entries) : entries_(entries) {}
    std::vector<TEventMethod> BindTo(Form& form) const {
        std::vector<TEventMethod> out;
        out.reserve(entries_.size());
        for (const Entry& e : entries_)
            out.push_back({e.Name, e.Bind(form)});
        return out;
    }

private:
    std::vector<Entry> entries_;
};

// Reads a built-in form file into root (its own properties, its components, their references,
// collections and events); an unknown class, property or method fails with its name.
void ReadFormFile(TComponent& root, std::string_view fileName, const std::vector<TEventMethod>& methods = {});
template <class Form>
void ReadFormFile(Form& root, std::string_view fileName, const TMethodTable<Form>& methods) {
    ReadFormFile(static_cast<TComponent&>(root), fileName, methods.BindTo(root));
}
// The same for a form file's text given directly (tests, stored layouts with events).
void ReadFormText(TComponent& root, std::string_view text, const std::vector<TEventMethod>& methods = {});
// The live form written back in the form file's text form.
std::string WriteFormText(const TComponent& root);

// The component owned by root with that name, as class T. EComponentError naming the component when
// there is none ("Component btnOk not found in OrderForm") or it is of another class ("Component btnOk
// of OrderForm is a TLabel, not a TButton").
[[noreturn]] void RaiseComponentNotFound(const TComponent& root, std::string_view name);
[[noreturn]] void RaiseWrongComponentClass(const TComponent& root, const TComponent& found,
                                           const std::type_info& wanted);
template <class T> T* FindAs(const TComponent& root, std::string_view name) {
    TComponent* c = root.FindComponent(name);
    if (!c) RaiseComponentNotFound(root, name);
    T* typed = dynamic_cast<T*>(c);
    if (!typed) RaiseWrongComponentClass(root, *c, typeid(T));
    return typed;
}

} // namespace vcl
