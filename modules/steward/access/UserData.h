#pragma once
// The user data editor: a page menu (common/admin/Tmk_MenuPages.h) over the user row that the users list
// edits, with the ten pages of its menu items (UserPages.h, UserLinks.h). A page is made the first time
// its item is chosen and refreshed for the row then bound when it is chosen again.

#include "common/admin/Tmk_MenuPages.h"

#include "vcl/Forms.h"

namespace data {
class TDataSource;
}
namespace vcl {
class TImageList;
}

namespace steward {

// The keys of the user editor's menu items.
namespace userpages {
inline constexpr const char* kMainData = "{E334D060-1E4E-48BA-AE9D-AC97AEDA1D1E}";
inline constexpr const char* kBills = "{D98D702E-7263-4DE2-899E-CBD02D526D5B}";
inline constexpr const char* kRecording = "{B3824BC9-3CE0-4F31-B083-C85E94508F10}";
inline constexpr const char* kRevenue = "{B5F8D4D6-8B73-45CA-ACD6-B49EB1960FD7}";
inline constexpr const char* kStock = "{43B03662-1AC2-469E-AD3E-FF69E35215AC}";
inline constexpr const char* kCategories = "{ECFBA75D-0435-47CF-B20C-3291578CB819}";
inline constexpr const char* kFiles = "{1441A65B-4A86-4268-A558-EFD9976D5EF1}";
inline constexpr const char* kPowerOfAttorney = "{4486C4F9-76DD-4EE2-AA43-7E86F7A199C5}";
inline constexpr const char* kSpecialities = "{C6633DA7-3A64-40D2-BADB-0C49E643FBF3}";
inline constexpr const char* kSubscribers = "{81C3A2C4-CC59-4706-88BA-165E3B701B1F}";
} // namespace userpages

// The page menu panel of the user editor: its Tmk_MenuPages knows the ten pages.
class Tmk_UserDataPages : public common::T_mkrtu_FormPageMenu {
public:
    explicit Tmk_UserDataPages(vcl::TComponent* owner);
    ~Tmk_UserDataPages() override;
};

class Tfr_edit_UserData : public vcl::TFrame {
public:
    explicit Tfr_edit_UserData(vcl::TComponent* owner);
    ~Tfr_edit_UserData() override;
    data::TDataSource* dsclMainData;
    vcl::TImageList* myImList;
    Tmk_UserDataPages* Pages;
    common::Tmk_MenuPages& MenuPages() { return Pages->MenuPages(); }
};

} // namespace steward
