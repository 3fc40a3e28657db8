// Installs printing listeners, raises one exception, and exits normally.
#include "PrintingListener.h"
#include "xml/model/SmartPtr.h"

// Publishes and removes itself when it is released at exit: by then the
// list is gone, so both find nothing to do.
class ReleasedLast : public PrintingListener {
public:
    ~ReleasedLast() override {
        System::PublishWarning(System::String(u"from a destructor"));
        System::RemoveMessageListener(this);
    }
};

int main() {
    System::AddMessageListener(new PrintingListener);
    System::AddMessageListener(new ReleasedLast);
    try {
        SmartPtr<PrintingListener> none;
        none->WantsKind(0);
    } catch (const System::NullPointerException&) {
    }
    return 0;
}
