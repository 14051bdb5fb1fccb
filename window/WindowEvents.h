// The window's events. Each has any number of listeners, each holding its connection, so that
// windows and dialogs come and go in any order without passing events on to each other.
#pragma once

#include "model/EventListeners.h"
#include "model/ost2_Types.h"

#include <QStringList>
#include <functional>

// Base of everything that can be the sender of an event.
class TComponent {
public:
    virtual ~TComponent() = default;
};

// Modifier and button state of a mouse event.
enum TShiftFlag : uint8_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
using TShiftState = uint8_t;

using TNotifyEvent = TEventListeners<TComponent*>;
using TIntEvent = TEventListeners<TComponent*, int>;
using TTopGraphEvent = TEventListeners<TComponent*, int, int>;
using TGraphStateEvent = TEventListeners<TComponent*, int, int, bool>;
using TGraphClickEvent = TEventListeners<TComponent*, int, TShiftState, int, int>;
using TLegendClickEvent = TEventListeners<TComponent*, TShiftState, int, int>;
using TCoordsEvent = TEventListeners<TComponent*, int, int>;
using TToolModeEvent = TEventListeners<TComponent*, TToolMode, TToolMode>;
using TZoomModeEvent = TEventListeners<TComponent*, TZoomMode, TZoomMode>;
using TEditModeEvent = TEventListeners<TComponent*, TEditMode, TEditMode>;
using TAxisPairEvent = TEventListeners<TComponent*, bool, bool>;
using TBoolEvent = TEventListeners<TComponent*, bool>;

struct TWindowEvents {
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TIntEvent OnAddGraph;
    TIntEvent OnDelGraph;
    TEventListeners<TComponent*, const QStringList&> OnGraphsListChanged;
    TTopGraphEvent OnChangeTopGraph;
    TGraphStateEvent OnChangeGraphState;
    TEventListeners<TComponent*, int, int, int> OnChangeGraphStyle;
    TIntEvent OnChangeGraphData;
    TIntEvent OnEqualScalesChange;
    TIntEvent OnChangeSelectedCnt;
    TGraphClickEvent OnGraphClick;
    TGraphClickEvent OnGraphDblClick;
    TLegendClickEvent OnLegendClick;
    TCoordsEvent OnNewCoords;
    TToolModeEvent OnToolModeChange;
    TZoomModeEvent OnZoomModeChange;
    TEditModeEvent OnEditModeChange;
    TEventListeners<TComponent*, int, bool, bool> OnUndoRedoOp;
    TNotifyEvent OnChangeEditStatus;
    TAxisPairEvent OnChangeCombineAxis;
    TAxisPairEvent OnChangeMultiAxis;
    TBoolEvent OnAxesSaved;
    TNotifyEvent OnStartAnimation;
    TNotifyEvent OnStopAnimation;
    TNotifyEvent OnLegendChange;
    TNotifyEvent OnBeforeSaveFigure;
    TNotifyEvent OnAfterSaveFigure;
    TNotifyEvent OnBeforeLoadFigure;
    TNotifyEvent OnAfterLoadFigure;
};

// Calls an event's listeners.
template <typename Event, typename... Args> void Raise(const Event& event, Args&&... args) {
    if (event) event(std::forward<Args>(args)...);
}
