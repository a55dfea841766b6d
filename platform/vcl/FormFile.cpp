/*
 * Keeps the built-in form files by name and turns their text into live components and back. Static
 * TFormFileResource objects fill one registry guarded by a mutex. FormFileNode parses a text on
 * first use and keeps the tree, which ReadFormFile then applies to a root component, while
 * ReadFormText parses its text on each call.
 */
#include "vcl/FormFile.h"

#include <map>
#include <memory>
#include <mutex>

namespace vcl {

namespace {

struct FormFile {
    std::string_view Text;
    std::unique_ptr<TStreamNode> Node;
};

struct FormFiles {
    std::mutex Mutex;
    std::map<std::string, FormFile, std::less<>> Files;
};

// Created on first use, so resources in other source files can register during static
// initialisation in whatever order they run. It is not deleted, so it still exists during program
// exit.
FormFiles& Registry() {
    static FormFiles* files = new FormFiles;
    return *files;
}

// The caller must hold Mutex. The reference stays valid after unlocking because map entries do not
// move and nothing here erases them.
FormFile& Find(std::string_view name) {
    auto& reg = Registry();
    auto it = reg.Files.find(name);
    if (it == reg.Files.end()) throw EComponentError("Form file " + std::string(name) + " is not built in");
    return it->second;
}

std::string NameOf(const TComponent& c) {
    return c.Name().empty() ? c.ClassName() : c.Name();
}

} // namespace

TFormFileResource::TFormFileResource(const char* name, std::string_view text) {
    auto& reg = Registry();
    std::lock_guard lock(reg.Mutex);
    // A second file with the same name is ignored: emplace keeps the first.
    reg.Files.emplace(name, FormFile{text, nullptr});
}

std::string_view FormFileText(std::string_view name) {
    auto& reg = Registry();
    std::lock_guard lock(reg.Mutex);
    return Find(name).Text;
}

const TStreamNode& FormFileNode(std::string_view name) {
    auto& reg = Registry();
    std::lock_guard lock(reg.Mutex);
    FormFile& file = Find(name);
    if (!file.Node) {
        try {
            // If parsing throws, Node stays null and the next call parses again.
            file.Node = std::make_unique<TStreamNode>(ReadTextStream(file.Text));
        } catch (const rtl::Exception& e) {
            throw EReadError(std::string(name) + ": " + e.Message());
        }
    }
    return *file.Node;
}

void ReadFormFile(TComponent& root, std::string_view fileName, const std::vector<TEventMethod>& methods) {
    TReadOptions options;
    options.Methods = &methods;
    ReadComponent(FormFileNode(fileName), &root, options);
}

void ReadFormText(TComponent& root, std::string_view text, const std::vector<TEventMethod>& methods) {
    TReadOptions options;
    options.Methods = &methods;
    ReadComponent(ReadTextStream(text), &root, options);
}

std::string WriteFormText(const TComponent& root) {
    return WriteTextStream(WriteComponentNode(&root));
}

void RaiseComponentNotFound(const TComponent& root, std::string_view name) {
    throw EComponentError("Component " + std::string(name) + " not found in " + NameOf(root));
}

void RaiseWrongComponentClass(const TComponent& root, const TComponent& found, const std::type_info& wanted) {
    throw EComponentError("Component " + found.Name() + " of " + NameOf(root) + " is a " + found.ClassName() +
                          ", not a " + ClassNameOf(wanted));
}

} // namespace vcl
