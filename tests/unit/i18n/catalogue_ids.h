// The message ids of the two catalogues, in the en_US files' order.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace i18n_test {
// The plug-in catalogue (102 ids; the last two exist only in en_US).
inline const std::vector<std::string> kPluginIds = {
    "Manage Ostrel Gateway service",
    "Not logged in. Use '{{.Command}}' to log in.",
    "The operation is only supported in Quorvel public cloud.",
    "Listing Connection for gateway {{.GatewayID}} and connection {{.ConnectionID}} under account "
    "{{.AccountName}} as user {{.Username}}...",
    "Failed to list connections.",
    "No gateway connections were found.",
    "NetworkID",
    "Type",
    "Billing Location",
    "Created",
    "Force the operation without confirmation",
    "Show help",
    "List all connections",
    "Specify output format, only 'json' supported",
    "NAME:",
    "USAGE:",
    "OPTIONS:",
    "COMMANDS:",
    "Enter '{{.CmdHelp}}' for more information about a command.",
    "Failing with error: ",
    "FAILED",
    "Timed out trying to connect to Quorvel Cloud Ostrel services.",
    "Incorrect Usage.",
    "Incorrect Usage: {{.Error}}",
    "Options {{.Flags}} are exclusive.",
    "{{.Input}} is required.",
    "{{.Input}} are required.",
    "One of these flags is required: {{.Flags}}",
    "Invalid value for option {{.Option}}, only '{{.Values}}' are permitted",
    "View details of a connection",
    "ConnectionID",
    "Listing connections for gateway {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
    "ID of network connection (For classic: DO NOT SET.  For VPC: use CRN.  To find CRN: 'skyloom vnet vpc "
    "$vpc_id --json')",
    "Network type of the connection (vpc | classic)",
    "Approve connection request as network owner",
    "Reject connection request as network owner",
    "Create a connection",
    "Creating connection for GatewayID:{{.GatewayID}} under account {{.AccountName}} as user "
    "{{.Username}}...",
    "Approving connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as user "
    "{{.Username}}...",
    "Rejecting connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as user "
    "{{.Username}}...",
    "Approval submitted for connection {{.ConnectionID}}.",
    "Rejection submitted for connection {{.ConnectionID}}.",
    "Flag {{.Flags}} is required.",
    "Options {{.Flags}} are missing.",
    "This will delete connection {{.ConnectionID}} and cannot be undone. Continue [y/N] ?",
    "Aborted.",
    "Deleting connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as user "
    "{{.Username}}...",
    "Connection {{.ConnectionID}} is deleted.",
    "'{{.Command}}' is not a registered command. See '{{.App}} help'.",
    "Delete a connection",
    "View details of a gateway",
    "Create a gateway",
    "Delete a gateway",
    "List all gateways",
    "Listing gateways under account {{.AccountName}} as user {{.Username}}...",
    "Failed to list gateways.",
    "No gateways were found.",
    "Listing gateway for GatewayID: {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
    "Creating gateway under account {{.AccountName}} as user {{.Username}}...",
    "This will delete gateway {{.GatewayID}} and cannot be undone. Continue [y/N] ?",
    "Deleting gateway {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
    "Gateway {{.GatewayID}} is deleted.",
    "Gateway routing of resources (global | local). Select global to connect resources across regions.",
    "Location of the gateway (possible values: 'skyloom ox locations')",
    "Name of the gateway",
    "Type of the gateway",
    "Location",
    "Routing",
    "GatewayID",
    "Name",
    "Resource group ID",
    "Gateway resource group ID (uses default resource group if not specified)",
    "Fetching information for location:{{.Location}} under account {{.AccountName}} as user {{.Username}}...",
    "Updating connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as user "
    "{{.Username}}...",
    "Updating gateway {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
    "Update a gateway",
    "No Ostrel Service locations were found.",
    "MZR",
    "Failed to retrieve information for the given location.",
    "ID",
    "Location Type",
    "Listing Ostrel Service locations under account {{.AccountName}} as user {{.Username}}...",
    "Failed to list Ostrel Service locations.",
    "The service sent more than a listing may hold ({{.MaxPages}} pages or {{.MaxRecords}} records); the "
    "listing was stopped after {{.Pages}} pages and {{.Records}} records.",
    "Lists locations for Ostrel Gateway service",
    "Retrieves location specific information",
    "Name of the connection",
    "Network Type",
    "Network Account ID",
    "Request Status",
    "Local Connection Locations",
    "Display Name",
    "Update a connection",
    "Status",
    "Ostrel Gateway Location",
    "CRN",
    "Connections",
    "Approval Warning Header",
    "Approval Warning Message",
    "Approval Warning Confirmation",
    "Cross Account Warning Header",
    "Cross Account Creation Warning Message",
};

// The progress lines of long listings, after those, in every locale.
inline const std::vector<std::string> kProgressIds = {
    "{{.Count}} gateways so far…",
    "{{.Count}} connections so far…",
};

// Added after them: the hint after an unknown command or flag, the progress
// line of the locations and the listings' refusal of a repeated next link.
inline const std::vector<std::string> kHintIds = {
    "Did you mean '{{.Name}}'?",
    "{{.Count}} locations so far…",
    "The service sent the paging token {{.Token}} again.",
};

// The SDK catalogue (20 ids in every locale).
inline const std::vector<std::string> kSdkIds = {
    "\nEnter a number",
    "An error occurred when creating log file '{{.Path}}':\n{{.Error}}\n\n",
    "An error occurred while dumping request:\n{{.Error}}\n",
    "An error occurred while dumping response:\n{{.Error}}\n",
    "Could not read from input: ",
    "Elapsed:",
    "External authentication failed. Error code: {{.ErrorCode}}, message: {{.Message}}",
    "FAILED",
    "Invalid grant type: ",
    "Invalid token: ",
    "OK",
    "Please enter 'y', 'n', 'yes' or 'no'.",
    "Please enter a number between 1 to {{.Count}}.",
    "Please enter a valid floating number.",
    "Please enter a valid number.",
    "Please enter value.",
    "REQUEST:",
    "RESPONSE:",
    "Remote server error. Status code: {{.StatusCode}}, error code: {{.ErrorCode}}, message: {{.Message}}",
    "Unable to save plugin config: ",
};

// The two plug-in ids only the en_US catalogue has: every other locale shows
// the id itself.
inline const std::set<std::string> kEnglishOnlyIds = {"Cross Account Warning Header",
                                                      "Cross Account Creation Warning Message"};

}  // namespace i18n_test
