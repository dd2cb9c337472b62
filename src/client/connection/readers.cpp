/*
 * Maps each operation's HTTP status to a result or an error. A success status fills result_ and
 * returns null, a listed error status becomes that operation's own error type, and the default
 * branch hands anything else to ReadUnexpected. result_ is meaningful only after Read returned
 * null, so the error has to be checked before Result() is used.
 */
#include "client/connection/readers.h"

#include "client/operation.h"

namespace client::connection {

base::ErrorPtr GetOstrelGatewaysGatewayIDConnectionsReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 200:
      // Decodes straight into the stored result. A decoding error is returned as the operation's
      // error, so a 200 alone does not mean success.
      return DecodePayload(response, result_.Payload);
    case 404:
      return ReadStatusError<GetOstrelGatewaysGatewayIDConnectionsNotFound>(response);
    case 500:
      return ReadStatusError<GetOstrelGatewaysGatewayIDConnectionsInternalServerError>(response);
    default:
      // Takes other success codes as well: a 202, for example, is not accepted as a list.
      return ReadUnexpected(response);
  }
}

base::ErrorPtr GetOstrelGatewaysGatewayIDConnectionsIDReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 200:
      return DecodePayload(response, result_.Payload);
    case 404:
      return ReadStatusError<GetOstrelGatewaysGatewayIDConnectionsIDNotFound>(response);
    case 500:
      return ReadStatusError<GetOstrelGatewaysGatewayIDConnectionsIDInternalServerError>(response);
    default:
      return ReadUnexpected(response);
  }
}

base::ErrorPtr PostOstrelGatewaysGatewayIDConnectionsReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    // Creation counts as done only on 201; a 200 would go to the default branch and be reported as
    // an error.
    case 201:
      return DecodePayload(response, result_.Payload);
    case 400:
      return ReadStatusError<PostOstrelGatewaysGatewayIDConnectionsBadRequest>(response);
    case 404:
      return ReadStatusError<PostOstrelGatewaysGatewayIDConnectionsNotFound>(response);
    // Kept apart from 400 so that callers can recognise a conflict by type instead of by text.
    case 409:
      return ReadStatusError<PostOstrelGatewaysGatewayIDConnectionsConflict>(response);
    case 500:
      return ReadStatusError<PostOstrelGatewaysGatewayIDConnectionsInternalServerError>(response);
    default:
      return ReadUnexpected(response);
  }
}

base::ErrorPtr PatchOstrelGatewaysGatewayIDConnectionsIDReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 200:
      return DecodePayload(response, result_.Payload);
    case 404:
      return ReadStatusError<PatchOstrelGatewaysGatewayIDConnectionsIDNotFound>(response);
    case 500:
      return ReadStatusError<PatchOstrelGatewaysGatewayIDConnectionsIDInternalServerError>(response);
    // A 400 or 409 on a rename has no type of its own and ends here.
    default:
      return ReadUnexpected(response);
  }
}

base::ErrorPtr DeleteOstrelGatewaysGatewayIDConnectionsIDReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 204:  // no body is read
      // Success needs no decoding, so a 204 cannot fail; the record is empty and only marks that
      // the call succeeded.
      result_ = {};
      return nullptr;
    case 404:
      return ReadStatusError<DeleteOstrelGatewaysGatewayIDConnectionsIDNotFound>(response);
    // 500 is not listed for delete, unlike the four readers above, so a server failure arrives
    // here without an operation-specific type.
    default:
      return ReadUnexpected(response);
  }
}

base::ErrorPtr PostOstrelGatewaysGatewayIDConnectionsIDActionsReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 204:  // no body is read
      result_ = {};
      return nullptr;
    // The only connection operation that gives 403 a type, which separates a refused action from a
    // missing connection (404) or a conflict (409).
    case 403:
      return ReadStatusError<PostOstrelGatewaysGatewayIDConnectionsIDActionsForbidden>(response);
    case 404:
      return ReadStatusError<PostOstrelGatewaysGatewayIDConnectionsIDActionsNotFound>(response);
    case 409:
      return ReadStatusError<PostOstrelGatewaysGatewayIDConnectionsIDActionsConflict>(response);
    // 400 and 500 both land here for actions.
    default:
      return ReadUnexpected(response);
  }
}

}  // namespace client::connection
