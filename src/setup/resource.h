// Identifiers of the program's resources: the setup dialog, its controls and
// the icon group. Shared by the resource script and the code.
// Guarded the old way: resource compilers read this file too.
#ifndef ASHFLY_SETUP_RESOURCE_H
#define ASHFLY_SETUP_RESOURCE_H

#define IDD_SETUP 101
#define IDI_ASHFLY 104

#define IDC_ABOUT 3
#define IDC_SYSTEM1_COLOUR 1000
#define IDC_SYSTEM2_COLOUR 1001
#define IDC_COUNT_1 1002
#define IDC_COUNT_2 1003
#define IDC_TRAIL_NONE 1004
#define IDC_TRAIL_BOX 1005

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#endif
