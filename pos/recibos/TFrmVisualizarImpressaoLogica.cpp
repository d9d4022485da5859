/*
 * Keeps the receipt lines of "Visualizar Impressão" and turns each print or save request into a
 * message for the person. A blank text gets a warning, a job the device or file took gets a
 * success message, and anything else gets an error with the exception's text. Imprimir checks the
 * content and dispatches; the save path calls PodeSalvar, then NomeArquivoProposto, then Salvar.
 */
#include "pos/recibos/TFrmVisualizarImpressaoLogica.h"

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "platform/money/Clock.h"
#include "pos/recibos/ImpressaoRecibo.h"

void TFrmVisualizarImpressaoLogica::AdicionarTexto(const QString& ATexto)
{
    FLinhas += LinhasDoTexto(ATexto);
}

void TFrmVisualizarImpressaoLogica::LimparTexto()
{
    FLinhas.clear();
}

void TFrmVisualizarImpressaoLogica::Imprimir(TTipoImpressao ATipo, QWidget* APai)
{
    if (!TemConteudo(FLinhas)) {
        TSistemaMensagens::Avisar(QStringLiteral("Não há conteúdo para imprimir!"));
        return;
    }
    try {
        if (ATipo == TTipoImpressao::tiNaoFiscal)
            ImprimirNaoFiscal();
        else
            ImprimirImpressoraWindows(APai);
    } catch (const std::exception& e) {
        // Each printing method catches its own std::exception, so this handler sees only what
        // escapes them.
        TSistemaMensagens::Erro(QStringLiteral("Erro ao imprimir: ") + TClassificacaoErro::Mensagem(e));
    }
}

void TFrmVisualizarImpressaoLogica::ImprimirNaoFiscal()
{
    try {
        // Passes false as the fourth argument where the PDV preview passes true; after an error,
        // the return below skips the success message.
        ImprimirReciboPos(FLinhas, FPortaPosPrinter, FModeloPosPrinter, false);
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao imprimir na impressora não fiscal!\r\n\r\nErro: ") +
                                TClassificacaoErro::Mensagem(e) + QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                                QStringLiteral("Verifique se a impressora está ligada e configurada corretamente."));
        return;
    }
    TSistemaMensagens::Sucesso(QStringLiteral("Impressão enviada com sucesso!"));
}

void TFrmVisualizarImpressaoLogica::ImprimirImpressoraWindows(QWidget* APai)
{
    try {
        // A false return is the cancelled dialog: nothing is printed and no message is shown. It
        // asks for one copy and passes false where the other preview passes ImpressaoDireta.
        if (!ImprimirReciboSistema(FLinhas, false, FTitulo, 1, false, APai))
            return;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao imprimir: ") + TClassificacaoErro::Mensagem(e));
        return;
    }
    TSistemaMensagens::Sucesso(QStringLiteral("Impressão enviada com sucesso!"));
}

bool TFrmVisualizarImpressaoLogica::PodeSalvar() const
{
    if (TemConteudo(FLinhas))
        return true;
    TSistemaMensagens::Avisar(QStringLiteral("Não há conteúdo para salvar!"));
    return false;
}

QString TFrmVisualizarImpressaoLogica::NomeArquivoProposto() const
{
    // An eight-digit date, an underscore and a six-digit time; the save dialog adds the text
    // suffix.
    return FTitulo + u'_' + Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

void TFrmVisualizarImpressaoLogica::Salvar(const QString& AArquivo)
{
    try {
        SalvarLinhas(FLinhas, AArquivo);
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao salvar arquivo: ") + TClassificacaoErro::Mensagem(e));
        return;
    }
    TSistemaMensagens::Sucesso(QStringLiteral("Arquivo salvo com sucesso!"));
}
