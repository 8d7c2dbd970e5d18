// The run's logs: the session log, the error log per job and the texts written to them.
#pragma once

#include "storage/error_log.h"
#include "storage/log_texts.h"
#include "storage/session_log.h"
