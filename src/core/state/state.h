#pragma once

// Everything needed to declare providers and use them.
#include "core/state/async_notifier.h"
#include "core/state/async_value.h"
#include "core/state/family.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "core/state/ref.h"
#include "core/state/state_error.h"
#include "core/state/subscription.h"
