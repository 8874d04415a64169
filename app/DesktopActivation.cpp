/*
 * Answers D-Bus calls that ask the program to come forward, open files or run a named action.
 * DesktopActivation claims the name and exports one object; GDBus then reports to the static
 * callbacks of Bus, which holds the state they share. OnMethodCall unpacks the arguments, replies,
 * and queues the matching handler with CallAfter. ListenToDesktop supplies the handlers that act
 * on the main frame and the document manager.
 */
#include "app/DesktopActivation.h"

#include "app/LabelDropTarget.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

namespace
{
// GDBus checks incoming calls against this description, which is why OnMethodCall can fetch
// arguments by index without testing their types. A changed signature here needs the same change
// there.
const char* const Interface = R"(<node>
  <interface name='org.freedesktop.Application'>
    <method name='Activate'>
      <arg type='a{sv}' name='platform_data' direction='in'/>
    </method>
    <method name='Open'>
      <arg type='as' name='uris' direction='in'/>
      <arg type='a{sv}' name='platform_data' direction='in'/>
    </method>
    <method name='ActivateAction'>
      <arg type='s' name='action_name' direction='in'/>
      <arg type='av' name='parameter' direction='in'/>
      <arg type='a{sv}' name='platform_data' direction='in'/>
    </method>
  </interface>
</node>)";

// "example.corvantis.Quillbox" -> "/example/corvantis/Quillbox", as the desktop derives it.
std::string ObjectPath(const std::string& id)
{
    std::string path = "/" + id;
    // An object path may not contain '-', so it becomes an underscore: "org.example.My-App" gives
    // "/org/example/My_App".
    for (char& c : path)
        if (c == '.')
            c = '/';
        else if (c == '-')
            c = '_';
    return path;
}

// The start-up notification id the launcher passed, so the window manager lets the
// raised frame take the focus.
wxString StartupId(GVariant* platformData)
{
    // The newer activation token is tried first, then the older startup id. "&s" only borrows the
    // text from the variant, so it is copied into the wxString before the caller releases
    // platformData. With neither key present the result is empty.
    const gchar* id = nullptr;
    if (platformData && (g_variant_lookup(platformData, "activation-token", "&s", &id) ||
                         g_variant_lookup(platformData, "desktop-startup-id", "&s", &id)))
        return wxString::FromUTF8(id);
    return wxString();
}
} // namespace

// GDBus keeps a raw pointer to this as callback data, so it must stay at one address for as long
// as the name and the object are registered.
struct DesktopActivation::Bus
{
    Handlers handlers;
    std::string path;
    GDBusNodeInfo* node = nullptr;
    // Set only if the object was registered, and holds its own reference; the destructor takes
    // null to mean there is nothing to unregister.
    GDBusConnection* connection = nullptr;
    guint owner = 0;
    guint registration = 0;
    bool owned = false;

    static void OnBusAcquired(GDBusConnection* connection, const gchar*, gpointer data)
    {
        auto* bus = static_cast<Bus*>(data);
        // No property getter or setter, as the interface declares methods only.
        static const GDBusInterfaceVTable vtable = {&Bus::OnMethodCall, nullptr, nullptr, {}};
        // Before the name is taken, so a call that the name's owner gets finds the object.
        bus->registration = g_dbus_connection_register_object(connection, bus->path.c_str(),
                                                              bus->node->interfaces[0], &vtable, bus, nullptr, nullptr);
        if (bus->registration)
            bus->connection = G_DBUS_CONNECTION(g_object_ref(connection));
    }
    static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer data) { static_cast<Bus*>(data)->owned = true; }
    // Also called when there is no bus or another instance has the name; owned is simply still
    // false then.
    static void OnNameLost(GDBusConnection*, const gchar*, gpointer data) { static_cast<Bus*>(data)->owned = false; }

    // Each path answers the invocation exactly once, with a value or an error. The queued lambdas
    // hold copies of the handler and the strings, so they use neither Bus nor the call's variants
    // when they run later.
    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* bus = static_cast<Bus*>(data);
        const std::string name = method;
        if (name == "Activate")
        {
            // A child value is a new reference, released once the startup id has been copied out
            // of it.
            GVariant* platform = g_variant_get_child_value(parameters, 0);
            const wxString startup = StartupId(platform);
            g_variant_unref(platform);
            g_dbus_method_invocation_return_value(invocation, nullptr);
            // Calling an empty std::function would throw, so a missing handler means the call is
            // answered and nothing more happens.
            if (bus->handlers.activate)
                wxTheApp->CallAfter([handler = bus->handlers.activate, startup] { handler(startup); });
        }
        else if (name == "Open")
        {
            GVariant* uris = g_variant_get_child_value(parameters, 0);
            GVariant* platform = g_variant_get_child_value(parameters, 1);
            wxArrayString paths, others;
            GVariantIter iter;
            const gchar* uri = nullptr;
            g_variant_iter_init(&iter, uris);
            // Each uri is borrowed from the array, so uris may be released only after the loop has
            // copied them.
            while (g_variant_iter_next(&iter, "&s", &uri))
            {
                GFile* file = g_file_new_for_uri(uri);
                // GIO undoes the URI escapes, so "%20" comes out as a space. A null path means no
                // local file, and the address is kept as it came.
                if (gchar* path = g_file_get_path(file))
                {
                    paths.push_back(wxString::FromUTF8(path));
                    g_free(path);
                }
                else
                    others.push_back(wxString::FromUTF8(uri));
                g_object_unref(file);
            }
            const wxString startup = StartupId(platform);
            g_variant_unref(platform);
            g_variant_unref(uris);
            g_dbus_method_invocation_return_value(invocation, nullptr);
            if (bus->handlers.open)
                wxTheApp->CallAfter(
                    [handler = bus->handlers.open, paths, others, startup] { handler(paths, others, startup); });
        }
        else if (name == "ActivateAction")
        {
            // The action's own parameter, at index 1, is not read: handlers receive the startup id
            // alone.
            const gchar* action = nullptr;
            g_variant_get_child(parameters, 0, "&s", &action);
            GVariant* platform = g_variant_get_child_value(parameters, 2);
            const wxString startup = StartupId(platform);
            g_variant_unref(platform);
            const auto found = bus->handlers.actions.find(wxString::FromUTF8(action));
            // An unknown action is refused with an error and queues nothing.
            if (found == bus->handlers.actions.end())
            {
                g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_NOT_SUPPORTED,
                                                      "No action named '%s'", action);
                return;
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
            wxTheApp->CallAfter([handler = found->second, startup] { handler(startup); });
        }
        else
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                                  "No method %s", method);
    }
};

DesktopActivation::DesktopActivation(const wxString& applicationId, Handlers handlers) : m_bus(std::make_unique<Bus>())
{
    // Everything the callbacks read is filled in before the name is requested, because
    // g_bus_own_name hands them this Bus.
    m_bus->handlers = std::move(handlers);
    m_bus->path = ObjectPath(applicationId.utf8_string());
    m_bus->node = g_dbus_node_info_new_for_xml(Interface, nullptr);
    // Queued behind an instance that holds the name already: the name passes on when it ends.
    m_bus->owner = g_bus_own_name(G_BUS_TYPE_SESSION, applicationId.utf8_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                  &Bus::OnBusAcquired, &Bus::OnNameAcquired, &Bus::OnNameLost, m_bus.get(), nullptr);
}

// Takes things down in reverse: the name first, so callers stop being directed here, then the
// object, then the description it was registered with.
DesktopActivation::~DesktopActivation()
{
    g_bus_unown_name(m_bus->owner);
    if (m_bus->connection)
    {
        g_dbus_connection_unregister_object(m_bus->connection, m_bus->registration);
        g_object_unref(m_bus->connection);
    }
    g_dbus_node_info_unref(m_bus->node);
}

// Still false right after construction, as the name is granted later, through the main loop.
bool DesktopActivation::OwnsName() const
{
    return m_bus->owned;
}

namespace
{
// Brings the main frame to the front; the launcher's start-up id lets the window manager
// give it the focus although the user clicked somewhere else.
void RaiseMainFrame(const wxString& startupId)
{
    // Null when there is no top window or it is not a top-level frame; there is nothing to raise
    // then.
    auto* frame = wxDynamicCast(wxTheApp->GetTopWindow(), wxTopLevelWindow);
    if (!frame)
        return;
    if (frame->IsIconized())
        frame->Iconize(false);
    // GTK needs the id before Raise asks for the focus. Without an id, or before the native window
    // exists, the frame is raised plainly.
    if (!startupId.empty() && frame->GetHandle())
        gtk_window_set_startup_id(GTK_WINDOW(frame->GetHandle()), startupId.utf8_str());
    frame->Raise();
}
} // namespace

// The handlers keep the plain manager pointer, so the manager must outlive the returned object and
// the calls it has queued. Destroying that object gives up the name.
std::unique_ptr<DesktopActivation> ListenToDesktop(wxDocManager* manager)
{
    DesktopActivation::Handlers handlers;
    handlers.activate = RaiseMainFrame;
    handlers.open = [manager](const wxArrayString& paths, const wxArrayString& others, const wxString& startupId) {
        // Raised first, so that messages from the reader appear over a visible frame.
        RaiseMainFrame(startupId);
        OpenLabelFiles(manager, paths);
        // Local files are opened even if other addresses came with them: with two paths and one
        // remote address, both paths are handled before one message lists the third. The 0 given
        // to wxJoin turns escaping off, leaving the addresses unaltered.
        if (!others.empty())
            wxMessageBox(wxString::Format(_("Only labels on this computer can be opened:\n%s"),
                                          wxJoin(others, '\n', 0)),
                         _("Load Error"), wxOK | wxICON_ERROR, wxTheApp->GetTopWindow());
    };
    // The key must match the action name the caller sends, letter for letter, or OnMethodCall
    // refuses it.
    handlers.actions["new-label"] = [manager](const wxString& startupId) {
        RaiseMainFrame(startupId);
        manager->CreateNewDocument();
    };
    return std::make_unique<DesktopActivation>(QB_APP_ID, std::move(handlers));
}
