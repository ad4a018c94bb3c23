/*
 * Calls HttpTransport directly from a service, outside the requests folder.
 */
#include "app/data/requests/http_transport.h"

void sendsItself()
{
    HttpTransport::send({});
}
