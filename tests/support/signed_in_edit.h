#pragma once

#include "app/data/models/auth/result_model.h"
#include "app/data/signed_in_session.h"

#include <utility>

// Changes the signed-in record through its owner, as a sign-in or a refresh of the session
// would: the record is copied, edited and put back (SignedInSession::replace), so that whoever
// follows the record sees the change. Without a session, the edit starts from an empty record.
template <typename Edit>
void editSignedIn(Edit&& edit)
{
    ResultModel record = signedInRecord().value_or(ResultModel());
    std::forward<Edit>(edit)(record);
    SignedInSession::instance().replace(std::move(record));
}
