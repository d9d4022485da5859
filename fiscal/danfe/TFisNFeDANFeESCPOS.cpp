/*
 * Prints a DANFCe on an ESC/POS receipt printer. It builds the content from the NF-e, splits it
 * into lines for the printer's column count, and sends each line to the attached printer with its
 * alignment and weight. The QR code goes out as the printer's own command or as a bitmap, and the
 * job ends with a cut. When no NF-e is given, every note in FisNFe()'s collection is printed. The
 * PDF, event and voiding forms throw EFisNFeException.
 */
#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"

#include "fiscal/danfe/QRCodeDANFe.h"
#include "fiscal/danfe/TLinhasDANFCe.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/devices/TFisPosPrinter.h"

TFisNFeDANFeESCPOS::TFisNFeDANFeESCPOS(QObject* parent) : TFisDFeDANFeReport(parent)
{
    setTipoDANFE(TFisTipoImpressao::tiNFCe);
}

void TFisNFeDANFeESCPOS::imprimirUm(const TNFe& NFe, bool cancelada)
{
    // A printer must be attached before printing; without one, the call throws before anything is
    // sent.
    if (FPosPrinter == nullptr)
        throw EFisNFeException(QStringLiteral("Impressora de cupom não definida para o DANFCe."));
    // The options are copied, so this call's cancelled flag does not stay on the member.
    TOpcoesDANFCe opcoes = Opcoes;
    opcoes.Cancelada = cancelada;
    TFisPosPrinter& p = *FPosPrinter;
    // A zero or negative column setting falls back to 48, the normal-font width.
    const int colunas = p.Config.Colunas > 0 ? p.Config.Colunas : 48;
    const QList<TLinhaDANFCe> linhas = LinhasDANFCe(TConteudoDANFCe::Montar(NFe, opcoes), colunas);

    // The buffer is cleared before the opening tag, so nothing left from an earlier job is mixed
    // into this one.
    p.LimparBuffer();
    p.AdicionarTexto(QStringLiteral("</zera>"));
    for (const TLinhaDANFCe& linha : linhas)
    {
        switch (linha.tipo)
        {
        case TLinhaDANFCe::Tipo::Separador:
            p.Alinhamento(EscPos::Alignment::Left);
            // A separator is a full row of dashes at the printer's width. Content text goes
            // through the literal path, while tags go through AdicionarTexto.
            p.AdicionarTextoLiteral(QString(colunas, QLatin1Char('-')) + QLatin1Char('\n'));
            break;
        case TLinhaDANFCe::Tipo::QrCode:
            p.Alinhamento(EscPos::Alignment::Center);
            // The printer's QR command is used only when the model supports it and the image
            // override is off. Otherwise the code is sent as a bitmap at QRTamanho dots per
            // module, or 4 when that setting is unset.
            if (TFisPosPrinter::SuportaQRCode(p.Config.Modelo) && !QRCodeComoImagem)
                p.QRCode(linha.Texto);
            else
                p.Imagem(ImagemQRCode(linha.Texto, p.Config.QRTamanho > 0 ? p.Config.QRTamanho : 4));
            // Alignment goes back to left so the following lines do not inherit the centring.
            p.Alinhamento(EscPos::Alignment::Left);
            break;
        case TLinhaDANFCe::Tipo::Texto:
            p.Alinhamento(linha.alinhamento == TLinhaDANFCe::Alinhamento::Centro    ? EscPos::Alignment::Center
                          : linha.alinhamento == TLinhaDANFCe::Alinhamento::Direita ? EscPos::Alignment::Right
                                                                                    : EscPos::Alignment::Left);
            // Bold is switched on only around its own line and off right after, so the weight
            // never leaks into the next line.
            if (linha.Negrito)
                p.Negrito(true);
            p.AdicionarTextoLiteral(linha.Texto + QLatin1Char('\n'));
            if (linha.Negrito)
                p.Negrito(false);
            break;
        }
    }
    if (!Sistema().isEmpty())
    {
        p.Alinhamento(EscPos::Alignment::Center);
        // The system text is cut to the column count so it stays on one line.
        p.AdicionarTextoLiteral(Sistema().left(colunas) + QLatin1Char('\n'));
    }
    p.Alinhamento(EscPos::Alignment::Left);
    p.AdicionarTexto(QStringLiteral("</corte_total>"));
    p.Imprimir();
}

void TFisNFeDANFeESCPOS::imprimir(const TNFe* NFe, bool cancelada)
{
    if (NFe != nullptr)
    {
        imprimirUm(*NFe, cancelada);
        return;
    }
    // With no NF-e given and no FisNFe() attached, nothing is printed and no error is raised.
    if (FisNFe() == nullptr)
        return;
    const TNotasFiscais& notas = FisNFe()->NotasFiscais();
    // Each note is printed as its own job with its own cut; an exception on one note stops the
    // rest.
    for (int i = 0; i < notas.Count(); ++i)
        imprimirUm(notas[i].NFe(), cancelada);
}

void TFisNFeDANFeESCPOS::semPDF()
{
    throw EFisNFeException(QStringLiteral("A impressora de cupom não gera PDF."));
}

void TFisNFeDANFeESCPOS::ImprimirDANFE(const TNFe* NFe) { imprimir(NFe, false); }
void TFisNFeDANFeESCPOS::ImprimirDANFECancelado(const TNFe* NFe) { imprimir(NFe, true); }
void TFisNFeDANFeESCPOS::ImprimirDANFEResumido(const TNFe* NFe) { imprimir(NFe, false); }
void TFisNFeDANFeESCPOS::ImprimirDANFEPDF(const TNFe*) { semPDF(); }
void TFisNFeDANFeESCPOS::ImprimirDANFEPDF(QByteArray&, const TNFe*) { semPDF(); }
void TFisNFeDANFeESCPOS::ImprimirDANFEResumidoPDF(const TNFe*) { semPDF(); }
void TFisNFeDANFeESCPOS::ImprimirDANFEResumidoPDF(QByteArray&, const TNFe*) { semPDF(); }
void TFisNFeDANFeESCPOS::ImprimirEVENTO(const TNFe*)
{
    throw EFisNFeException(QStringLiteral("A impressora de cupom não imprime eventos."));
}
void TFisNFeDANFeESCPOS::ImprimirEVENTOPDF(const TNFe*) { semPDF(); }
void TFisNFeDANFeESCPOS::ImprimirEVENTOPDF(QByteArray&, const TNFe*) { semPDF(); }
void TFisNFeDANFeESCPOS::ImprimirINUTILIZACAO(const TNFe*)
{
    throw EFisNFeException(QStringLiteral("A impressora de cupom não imprime inutilizações."));
}
void TFisNFeDANFeESCPOS::ImprimirINUTILIZACAOPDF(const TNFe*) { semPDF(); }
void TFisNFeDANFeESCPOS::ImprimirINUTILIZACAOPDF(QByteArray&, const TNFe*) { semPDF(); }
