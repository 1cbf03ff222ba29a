// The "VISA Device" dialog.
#include "comm/ui/VisaDeviceDialog.h"

#include "comm/VisaDevice.h"

// Hands CAddressDialog the title, the address limit and the notes, and adds no behaviour. The
// limit comes from CVisaDevice, so a change there reaches the dialog too; the port in the notes is
// only text.
CVisaDeviceDialog::CVisaDeviceDialog(QWidget* parent)
    : CAddressDialog(
          QStringLiteral("VISA Device"), CVisaDevice::ADDRESS_LIMIT,
          {
              QStringLiteral(
                  "Do not enter a static IP address for an instrument whose address is assigned by DHCP."),
              QStringLiteral(
                  "Note: Remote control of a VISA networked scope uses TCP port 111. Ensure that this "
                  "port is open on any firewalls between the PC and the DSO."),
              QStringLiteral("Also note that both UDP and TCP access to this port must be allowed"),
          },
          parent) {}
