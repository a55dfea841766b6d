#pragma once
// Component streams: the class library's binary form ("TPF0"), its text form, the resource wrapper
// of stored layouts, and reading into (and writing from) live components by registered class name.
//
// A stream is first a tree of TStreamNode (class, name, typed properties, children); binary and text
// convert to and from that tree exactly. Live components are written as the properties that differ
// from their registered defaults.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/TypInfo.h"

namespace vcl {

// A method of a form that its form file binds to events by name: Handler holds a std::function of the
// method's own signature, bound to the form.
struct TEventMethod {
    std::string Name;
    std::any Handler;
};

enum TFilerFlag : unsigned { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

struct TStreamNode {
    std::string ClassName;
    std::string Name;
    unsigned Flags = 0;
    int ChildPos = 0;
    std::vector<TStreamProperty> Properties;
    std::vector<TStreamNode> Children;

    const TValue* Find(std::string_view property) const;
    void Set(std::string name, TValue value);
    bool operator==(const TStreamNode& other) const;
};

// Binary form: "TPF0" then the root object.
TStreamNode ReadBinaryStream(std::string_view bytes);
std::string WriteBinaryStream(const TStreamNode& root);
// Text form ("object Name: TClass ... end").
TStreamNode ReadTextStream(std::string_view text);
std::string WriteTextStream(const TStreamNode& root);
std::string ObjectBinaryToText(std::string_view bytes);
std::string ObjectTextToBinary(std::string_view text);
// One value in the text form's notation (used by inspectors too).
std::string ValueToText(const TValue& value);

// The 16-bit resource wrapper of a component image: 0xFF, type 10 (RCDATA), the upper-case name,
// flags 0x1030, the image length, the image.
std::string WrapResource(const std::string& name, std::string_view image);
// The component image inside; "Invalid stream format" when the header is not a 0xFF / type 10 one.
std::string_view UnwrapResource(std::string_view bytes);

struct TReadOptions {
    // Unknown properties are skipped instead of failing.
    bool SkipUnknownProperties = false;
    // Unknown classes are skipped (with their children) instead of failing.
    bool SkipUnknownClasses = false;
    // Event properties ("OnClick = Button1Click"): handed here; without it they are skipped.
    std::function<void(TComponent* component, const std::string& event, const std::string& method)> OnEvent;
    // When set (and OnEvent is not), registered events are bound to these methods by name (case-
    // insensitive); a name that is not here, or a method of another type, fails the read. The bound
    // name is kept on the object and written back.
    const std::vector<TEventMethod>* Methods = nullptr;
    // When set, the only classes the stream may create (stream names, letter case ignored): a stream
    // that names any other class below its root is refused with EReadError "Class X may not be created
    // here" before anything is read (stored layouts that must hold only their own kinds of objects).
    const std::vector<std::string>* AllowedClasses = nullptr;
};

// Reads a tree into an existing root: the root takes the stored properties (and the stored name
// when it has none); the stored children are created by class name, owned by the root and placed
// in their stored parents. Every component read gets Loaded() once the whole tree is in.
void ReadComponent(const TStreamNode& node, TComponent* root, const TReadOptions& options = {});
void ReadComponent(std::string_view binary, TComponent* root, const TReadOptions& options = {});
// Reads a resource-wrapped stream (a stored layout).
void ReadComponentRes(std::string_view bytes, TComponent* root, const TReadOptions& options = {});
// Creates the root by its class (owner and parent as given) and reads the stream into it.
TComponent* ReadNewComponent(std::string_view binary, TComponent* owner, TComponent* parent = nullptr,
                             const TReadOptions& options = {});

// Writes a live component and the children it streams.
TStreamNode WriteComponentNode(const TComponent* root);
std::string WriteComponent(const TComponent* root);
std::string WriteComponentRes(const std::string& resName, const TComponent* root);

// Renames the root and every component it owns to <name>_<suffix>, in order.
void RenameWithSuffix(TComponent* root, const std::string& suffix);

} // namespace vcl
