// The field tables of the small records that both configuration files nest.
#pragma once

#include <tuple>

#include "sdk/configuration/core_config/field_table.h"
#include "sdk/models/account.h"
#include "sdk/models/cf_fields.h"
#include "sdk/models/plugin_repo.h"
#include "sdk/models/resource_group.h"

namespace sdk::core_config {

// Each table pairs a JSON key with a pointer to the member that holds its value. Keys and order
// match Encode and Decode in record_codec.cpp; change them together so that both ways of handling
// a record agree.
template <>
struct FieldTable<models::Account> {
  using R = models::Account;
  static constexpr std::tuple fields{Key("GUID", &R::GUID), Key("Name", &R::Name), Key("Owner", &R::Owner)};
};

// A member added to the record is not picked up by itself; it needs an entry here.
template <>
struct FieldTable<models::ResourceGroup> {
  using R = models::ResourceGroup;
  static constexpr std::tuple fields{Key("GUID", &R::GUID), Key("Name", &R::Name), Key("State", &R::State),
                                     Key("Default", &R::Default), Key("QuotaID", &R::QuotaID)};
};

// Describes one entry of the list, not the "PluginRepos" member that holds them.
template <>
struct FieldTable<models::PluginRepo> {
  using R = models::PluginRepo;
  static constexpr std::tuple fields{Key("Name", &R::Name), Key("URL", &R::URL)};
};

// These keys are lower case with underscores, unlike those of the other tables.
template <>
struct FieldTable<models::QuotaFields> {
  using R = models::QuotaFields;
  // Matches the test in Encode, which writes "guid" only when it is not empty.
  static constexpr std::tuple fields{KeyOmittedWhenEmpty("guid", &R::GUID),
                                     Key("name", &R::Name),
                                     Key("memory_limit", &R::MemoryLimit),
                                     Key("instance_memory_limit", &R::InstanceMemoryLimit),
                                     Key("total_routes", &R::RoutesLimit),
                                     Key("total_services", &R::ServicesLimit),
                                     Key("non_basic_services_allowed", &R::NonBasicServicesAllowed),
                                     Key("app_instance_limit", &R::AppInstanceLimit)};
};

template <>
struct FieldTable<models::OrganizationFields> {
  using R = models::OrganizationFields;
  // QuotaDefinition is itself a record, described by the QuotaFields table above.
  static constexpr std::tuple fields{Key("GUID", &R::GUID), Key("Name", &R::Name),
                                     Key("QuotaDefinition", &R::QuotaDefinition)};
};

template <>
struct FieldTable<models::SpaceFields> {
  using R = models::SpaceFields;
  static constexpr std::tuple fields{Key("GUID", &R::GUID), Key("Name", &R::Name),
                                     Key("AllowSSH", &R::AllowSSH)};
};

}  // namespace sdk::core_config
