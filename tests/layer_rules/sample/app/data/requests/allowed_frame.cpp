/*
 * Calls HttpTransport directly from inside the data layer's requests folder.
 */
#include "app/data/requests/http_transport.h"

void allowedFrame()
{
    HttpTransport::send({});
}
