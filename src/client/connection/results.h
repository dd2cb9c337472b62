// The results of the connection operations and the typed errors of the
// statuses each operation lists. A status error's text is exactly the text
// of the service's error body it carries.
#pragma once

#include "client/operation.h"
#include "models/bodies/connection_list_body.h"
#include "models/connection.h"

namespace client::connection {

using models::bodies::GetOstrelGatewaysGatewayIDConnectionsOKBody;

// ---- Results -----------------------------------------------------------

struct GetOstrelGatewaysGatewayIDConnectionsOK {
  // The decoded list body as a whole, not a bare vector of connections.
  GetOstrelGatewaysGatewayIDConnectionsOKBody Payload;
};
struct GetOstrelGatewaysGatewayIDConnectionsIDOK {
  // Read, create and rename all carry a models::Connection, but each has its own record so that
  // the operation's return type stays distinct.
  models::Connection Payload;
};
struct PostOstrelGatewaysGatewayIDConnectionsCreated {
  models::Connection Payload;
};
struct PatchOstrelGatewaysGatewayIDConnectionsIDOK {
  models::Connection Payload;
};
// Empty because a 204 has no content; the type still gives base::Result a success value to hold.
struct DeleteOstrelGatewaysGatewayIDConnectionsIDNoContent {};
struct PostOstrelGatewaysGatewayIDConnectionsIDActionsNoContent {};

// ---- Status errors -----------------------------------------------------

class GetOstrelGatewaysGatewayIDConnectionsNotFound : public StatusErrorOf<404> {};
// Each operation and status pair has its own class, so a handler can match one exact failure. The
// number in StatusErrorOf must agree with the case label in readers.cpp that creates the class, as
// nothing ties the two together at compile time.
class GetOstrelGatewaysGatewayIDConnectionsInternalServerError : public StatusErrorOf<500> {};
class GetOstrelGatewaysGatewayIDConnectionsIDNotFound : public StatusErrorOf<404> {};
class GetOstrelGatewaysGatewayIDConnectionsIDInternalServerError : public StatusErrorOf<500> {};
// Create is the only connection operation with a typed 400.
class PostOstrelGatewaysGatewayIDConnectionsBadRequest : public StatusErrorOf<400> {};
class PostOstrelGatewaysGatewayIDConnectionsNotFound : public StatusErrorOf<404> {};
class PostOstrelGatewaysGatewayIDConnectionsConflict : public StatusErrorOf<409> {};
class PostOstrelGatewaysGatewayIDConnectionsInternalServerError : public StatusErrorOf<500> {};
class PatchOstrelGatewaysGatewayIDConnectionsIDNotFound : public StatusErrorOf<404> {};
class PatchOstrelGatewaysGatewayIDConnectionsIDInternalServerError : public StatusErrorOf<500> {};
// Delete has just this one typed error; a 500 is reported through ReadUnexpected.
class DeleteOstrelGatewaysGatewayIDConnectionsIDNotFound : public StatusErrorOf<404> {};
// Actions list 403, 404 and 409 but neither 400 nor 500. A new status needs both a class here and
// a case in the reader.
class PostOstrelGatewaysGatewayIDConnectionsIDActionsForbidden : public StatusErrorOf<403> {};
class PostOstrelGatewaysGatewayIDConnectionsIDActionsNotFound : public StatusErrorOf<404> {};
class PostOstrelGatewaysGatewayIDConnectionsIDActionsConflict : public StatusErrorOf<409> {};

}  // namespace client::connection
