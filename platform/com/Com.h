#pragma once
// platform/com in one include: objects and references (Object.h), late-bound calls
// (Dispatch.h), the class registry (ClassRegistry.h), errors (ComError.h, Err.h), events
// (Events.h), variants (Variant.h) and VB's Collection and Scripting.Dictionary.
#include "ClassRegistry.h"
#include "Collection.h"
#include "ComError.h"
#include "Dictionary.h"
#include "Dispatch.h"
#include "Err.h"
#include "Events.h"
#include "Object.h"
#include "Variant.h"
