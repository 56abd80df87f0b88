// Resource and control ids of the program.
#pragma once

// Controls that nothing looks up.
#define ID_NONE 0xFFFF

// Menu and icon of the main window, and the setup script (RT_USER).
#define ID_RESOURCES 1
#define ID_SETUPSCRIPT 1

// Menu items.
#define IDM_FILE 100
#define IDM_INSTALL 101
#define IDM_EXIT 102
#define IDM_ABOUT 200

// Dialog templates.
#define IDD_INSTALL 1000
#define IDD_PACKAGES 1001
#define IDD_ABOUT 1002
#define IDD_INSTALLING 1003
#define IDD_WAITCONFIG 1004

// The dialog frames; controls are looked up among a dialog's children, so
// a control may share the frame's id.
#define IDD_FRAME 100

// Install Parameters.
#define IDC_UPDATECONFIG 101
#define IDC_PACKAGES 100
#define IDC_START 102
#define IDC_SIZE 103
#define IDC_DIRECTORY 104
#define IDC_DRIVE 105

// Packages to Install.
#define IDC_REQUIRED 101
#define IDC_TOINSTALL 102
#define IDC_NOTINSTALLED 103
#define IDC_ADD 201
#define IDC_ADDALL 202
#define IDC_REMOVE 203
#define IDC_REMOVEALL 204

// About.
#define IDC_TODOLIST 100

// Installing.
#define IDC_PACKAGETEXT 301
#define IDC_PERCENTBAR 302
