#pragma once
// platform/com in one include: objects and references (Object.h), late-bound calls
// (Dispatch.h), the class registry (ClassRegistry.h), errors (ComError.h, Err.h), events
// (Events.h), variants (Variant.h) and VB's Collection and Scripting.Dictionary.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dictionary.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/com/Events.h"
#include "platform/com/Object.h"
#include "platform/com/Variant.h"
