/*
 * Keeps the installed NFC-e service factory, folder list and window opener in function-local
 * statics, each replaced whole by its setter; until one is installed, creating a service gives
 * nullptr, the folder list is empty and opening a window does nothing.
 */
#include "pos/venda/IServicoNFCe.h"

namespace {

ServicosPDV::TFabricaServicoNFCe& fabrica()
{
    static ServicosPDV::TFabricaServicoNFCe f;
    return f;
}

QStringList& diretorios()
{
    static QStringList d;
    return d;
}

ServicosPDV::TAbridorJanela& abridor()
{
    static ServicosPDV::TAbridorJanela a;
    return a;
}

} // namespace

namespace ServicosPDV {

void DefinirFabricaServicoNFCe(TFabricaServicoNFCe aFabrica) { fabrica() = std::move(aFabrica); }

std::unique_ptr<IServicoNFCe> CriarServicoNFCe(TModuloPDV& aModulo, const TTelaVenda& aTela)
{
    // Calling an empty std::function would throw std::bad_function_call, so the empty factory is
    // tested first.
    return fabrica() ? fabrica()(aModulo, aTela) : nullptr;
}

void DefinirDiretoriosNFCe(QStringList aDiretorios) { diretorios() = std::move(aDiretorios); }

const QStringList& DiretoriosNFCe() { return diretorios(); }

void DefinirAbridorJanela(TAbridorJanela aAbridor) { abridor() = std::move(aAbridor); }

void AbrirJanela(const QString& aNome, QWidget* aDono)
{
    if (abridor())
        abridor()(aNome, aDono);
}

} // namespace ServicosPDV
