// The "Network Device" dialog.
#include "comm/ui/NetworkDeviceDialog.h"

// Supplies the title, the number 255 and four notes for the user, and leaves all behaviour to
// CAddressDialog. The port named in the notes is display text only: changing it here changes no
// connection.
CNetworkDeviceDialog::CNetworkDeviceDialog(QWidget* parent)
    : CAddressDialog(
          QStringLiteral("Network Device"), 255,
          {
              QStringLiteral(
                  "Do not enter a static IP address for an instrument whose address is assigned by DHCP."),
              QStringLiteral("Older Velmar oscilloscopes (YCxxx, Halcyra, Dunmere) need static IP addresses; "
                             "Corvane-based ones (Ostrell) can use either."),
              QStringLiteral(
                  "Note: Remote control of a networked scope uses TCP port 1861. Ensure that this port is "
                  "open on any firewalls between the PC and the DSO."),
              QStringLiteral("Also note that both UDP and TCP access to this port must be allowed"),
          },
          parent) {}
