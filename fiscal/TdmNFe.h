#pragma once

// The NF-e data module: the back-office fiscal engine as the program uses it. The main window
// creates it right after the data module of the connection and frees it with itself; its
// creation needs no database. Every NF-e action reconfigures the engine from the active company
// first, and the engine's progress becomes the text of the wait window.

#include <memory>

#include <QString>

#include "nfe/model/codes/ConversaoNFeServicos.h"

class TDadosEmpresa;
class TFisMail;
class TFisNFe;

class TdmNFe
{
public:
    // Becomes the global dmNFe.
    TdmNFe();
    ~TdmNFe();
    TdmNFe(const TdmNFe&) = delete;
    TdmNFe& operator=(const TdmNFe&) = delete;

    // The engine; its mail is FisMail1 and its status handler FisNFe1StatusChange.
    [[nodiscard]] TFisNFe& FisNFe1() const { return *FFisNFe1; }
    [[nodiscard]] TFisMail& FisMail1() const { return *FFisMail1; }

    // Applies the active company's certificate, environment and mail settings to the engine.
    // Not yet filled: the engine keeps its defaults.
    void SetCertificados() {}
    // Copies the active company's SMTP settings into FisMail1.
    void SetEmailConfig();
    // The same from a given company record (the mail password read through its secret store).
    void AplicarEmail(const TDadosEmpresa& AEmpresa);

    // The engine's status-change handler: the state's text in the wait window titled
    // "Enviando NF-e"; stIdle and the states without a text close the window.
    void FisNFe1StatusChange(TFisNFe& Sender);
    // The wait-window text of a state; empty for stIdle and the states without one.
    [[nodiscard]] static QString TextoStatus(TStatusFisNFe AStatus);

private:
    std::unique_ptr<TFisMail> FFisMail1;
    std::unique_ptr<TFisNFe> FFisNFe1;
};

// The program's instance; nullptr when none exists.
extern TdmNFe* dmNFe;
