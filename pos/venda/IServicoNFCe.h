#pragma once

// What the sale screen needs of the fiscal side, which sits above the point of sale and is never
// linked by it: the NFC-e service, the NFC-e folder list, and the windows of other subsystems that
// the screen opens by key. The program installs each at start-up; the tests install recorders.
// Without an installation the screen issues nothing, creates no NFC-e folder and opens nothing.

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/money/Currency.h"

class QWidget;
class TModuloPDV;

// A concluded fiscal sale handed to the NFC-e service.
struct TVendaFiscalInfo
{
    int IDVenda = 0;
    int NumeroNotaFiscal = 0;
    bool TipoVendaFiscal = false;
    QString NaturezaFiscal;
    int IDCliente = 0;
    QString CPFCNPJCliente;
    Currency ValorTotalNF;
    Currency ValorTotalProdutos;
    Currency ValorTotalDesconto;
};

// What became of an open sale whose row names an NFC-e (a file or a key) when the sale screen was
// about to delete it (F6, leaving the screen with the sale open, "Não" to restoring it).
enum class TDestinoVendaComNFCe
{
    Excluir, // the authority holds nothing under its key: the screen deletes it as any other sale
    Mantida, // kept by the fiscal side (authorised, denied, or waiting for the authority's
             // answer) and no longer one of the terminal's open sales
    Retida,  // nothing settled (told to the cashier): the sale stays open
};

class IServicoNFCe
{
public:
    virtual ~IServicoNFCe() = default;
    // Issues the NFC-e of the sale open in the module; True when the authority gave a final code
    // or it was issued off-line.
    virtual bool NFCeEnviar(const TVendaFiscalInfo& aVenda) = 0;
    // What the service would refuse in sale aIDVenda's data before anything is numbered or paid
    // (a product without what its document needs), as the text that names the product and the
    // field; empty when the sale may go on.
    [[nodiscard]] virtual QString RecusaDaVenda(int aIDVenda)
    {
        (void)aIDVenda;
        return {};
    }
    // Prints the DANFCe of the document the last NFCeEnviar issued (consumer copy). Raises what
    // the printer raises.
    virtual void ImprimirNFCe() {}
    // Before the sale screen deletes open sale aIDVenda whose row names a document: what the
    // authority holds of it, settled and told to the cashier. Called with no transaction open.
    // A service that cannot ask keeps the sale.
    [[nodiscard]] virtual TDestinoVendaComNFCe AntesDeExcluir(int aIDVenda)
    {
        (void)aIDVenda;
        return TDestinoVendaComNFCe::Retida;
    }

    // NFCeEnviar prints the DANFCe itself once the document is issued. The sale screen clears it
    // and calls ImprimirNFCe after the sale's final commit, so that no receipt leaves the
    // printer for a sale a crash would then leave unconcluded.
    bool ImprimirAoEmitir = true;
    // Set by NFCeEnviar when it returned false because another terminal holds the sale's turn with
    // the authority (the cashier was told who, through OnNFCeError): nothing was built or sent.
    bool VezOcupada = false;
    // Set by NFCeEnviar when it returned false after telling the cashier, through OnNFCeError, why
    // the answer it read was not recorded and which key records it: no second box.
    bool FalhaDita = false;

    // The three events: status (text, error flag), success (access key) and error (text). The
    // sale screen sets the status and error ones.
    std::function<void(const QString&, bool)> OnStatusChange;
    std::function<void(const QString&)> OnNFCeSuccess;
    std::function<void(const QString&)> OnNFCeError;
};

namespace ServicosPDV {

// The sale screen's side the service uses: its ReabrirTabela, and its mNumeroNFCe read and
// written.
struct TTelaVenda
{
    std::function<void()> ReabrirTabela;
    std::function<int()> NumeroNFCe;
    std::function<void(int)> DefinirNumeroNFCe;
};

using TFabricaServicoNFCe = std::function<std::unique_ptr<IServicoNFCe>(TModuloPDV&, const TTelaVenda&)>;
void DefinirFabricaServicoNFCe(TFabricaServicoNFCe aFabrica);
// A new service over the module; nullptr when none is installed.
[[nodiscard]] std::unique_ptr<IServicoNFCe> CriarServicoNFCe(TModuloPDV& aModulo, const TTelaVenda& aTela);

// The seven NFC-e folders, in their order (schemas, voided, generated, events, saved, PDF, log):
// absolute paths, or stored ones mapped under the data root; empty when none is installed.
void DefinirDiretoriosNFCe(QStringList aDiretorios);
[[nodiscard]] const QStringList& DiretoriosNFCe();

// Opens a window of the program modally by its registered name ("FrmCadClientes",
// "FrmContaReceber", "FrmManutencaoNFCePDV"); nothing when no opener is installed.
using TAbridorJanela = std::function<void(const QString& aNome, QWidget* aDono)>;
void DefinirAbridorJanela(TAbridorJanela aAbridor);
void AbrirJanela(const QString& aNome, QWidget* aDono);

} // namespace ServicosPDV
