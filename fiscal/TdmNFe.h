#pragma once

// The NF-e data module: the fiscal engine's components as the program uses them (certificate,
// services, printouts, mail). The main window creates it right after the data module of the
// connection and frees it with itself; its creation needs no database. It holds no engine yet:
// the fiscal-documents issue fills it.

class TdmNFe
{
public:
    // Becomes the global dmNFe.
    TdmNFe();
    ~TdmNFe();
    TdmNFe(const TdmNFe&) = delete;
    TdmNFe& operator=(const TdmNFe&) = delete;

    // Applies the active company's certificate, environment and mail settings to the engine.
    // Empty until the data module holds its engine.
    void SetCertificados() {}
};

// The program's instance; nullptr when none exists.
extern TdmNFe* dmNFe;
