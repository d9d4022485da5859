/*
 * Builds the text of a withdrawal or supply receipt and hands it to whatever shows it.
 * ImprimirSangria and ImprimirSuprimento pack their arguments into a TDadosComprovante and call
 * Imprimir with the kind as a flag. Imprimir reads the terminal's printer port and model from the
 * company session, builds the text with MontarComprovante, and passes all of it to the installed
 * viewer, or to TFrmVisualizarImpressao when none is installed. The viewer is one function-local
 * static shared by every call, so a viewer set by DefinirVisualizador stays in place until it is
 * replaced.
 */
#include "pos/caixa/TImpressaoComprovante.h"

#include <QStringList>

#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "pos/caixa/TImpressaoHelper.h"
#include "pos/recibos/TFrmVisualizarImpressao.h"

namespace {

// Starts as an empty function, which makes Imprimir fall back to the preview window; being a
// function-local static, it is created on first use.
TImpressaoComprovante::TVisualizador& Visualizador()
{
    static TImpressaoComprovante::TVisualizador visualizador;
    return visualizador;
}

} // namespace

void TImpressaoComprovante::DefinirVisualizador(TVisualizador AVisualizador)
{
    Visualizador() = std::move(AVisualizador);
}

QString TImpressaoComprovante::MontarComprovante(bool ASangria, const TDadosComprovante& ADados)
{
    using H = TImpressaoHelper;
    const QString duplo = H::LinhaSeparadora(Largura, u'=');
    const QString simples = H::LinhaSeparadora(Largura, u'-');
    // Without a company session both stay empty, so the name line is centred blank text and the
    // CNPJ line is left out by the check below.
    QString razao;
    QString cnpj;
    if (SessaoEmpresa) {
        razao = SessaoEmpresa->DadosEmpresa().RAZAO_SOCIAL;
        cnpj = SessaoEmpresa->DadosEmpresa().CNPJ;
    }

    // Every entry becomes one receipt line, and empty QString entries become blank lines; the list
    // is joined with CR LF at the end.
    QStringList l;
    l << QString() << duplo
      << H::CentralizarTexto(ASangria ? QStringLiteral("COMPROVANTE DE SANGRIA") : QStringLiteral("COMPROVANTE DE SUPRIMENTO"),
                             Largura)
      << duplo << QString() << H::CentralizarTexto(razao, Largura);
    // A blank CNPJ drops this line, so the receipt is one line shorter.
    if (!cnpj.trimmed().isEmpty())
        l << H::CentralizarTexto(QStringLiteral("CNPJ: ") + cnpj, Largura);
    l << QString() << simples << QString()
      << H::FormatarLinhaDupla(QStringLiteral("Nº Operacao:"), QString::number(ADados.NumeroOperacao), Largura)
      << H::FormatarLinhaDupla(QStringLiteral("Data/Hora:"), FormatDateTime(u"dd/mm/yyyy hh:nn", ADados.DataHora),
                               Largura)
      << QString() << H::FormatarLinhaDupla(QStringLiteral("Operador:"), QString::number(ADados.IDOperador), Largura)
      << H::FormatarLinhaDupla(QStringLiteral("Nome:"), ADados.NomeOperador, Largura) << QString() << simples
      << QString() << QStringLiteral("Origem: ") + ADados.Origem << QStringLiteral("Destino: ") + ADados.Destino
      << QString()
      << H::CentralizarTexto(ASangria ? QStringLiteral("VALOR DA SANGRIA") : QStringLiteral("VALOR DO SUPRIMENTO"), Largura)
      << H::CentralizarTexto(H::FormatarMoeda(ADados.Valor), Largura) << QString();
    // The reason block adds five lines only when the reason has something besides blanks.
    if (!ADados.Motivo.trimmed().isEmpty())
        l << simples << QString() << QStringLiteral("Motivo:") << ADados.Motivo << QString();
    // The signature rule is 40 underscores, narrower than Largura, and is not centred.
    l << simples << QString() << QString() << QString() << H::LinhaSeparadora(40, u'_')
      << H::CentralizarTexto(QStringLiteral("Assinatura do Operador"), Largura) << QString() << duplo
      << H::CentralizarTexto(QStringLiteral("Sistema de Gestão"), Largura)
      << H::CentralizarTexto(FormatDateTime(u"dd/mm/yyyy hh:nn:ss", Clock::now()), Largura) << duplo << QString()
      << QString();
    QString texto;
    for (const QString& linha : l)
        texto += linha + QStringLiteral("\r\n");
    return texto;
}

void TImpressaoComprovante::Imprimir(bool ASangria, const TDadosComprovante& ADados)
{
    const QString titulo = ASangria ? QStringLiteral("Comprovante de Sangria") : QStringLiteral("Comprovante de Suprimento");
    QString porta;
    QString modelo;
    if (SessaoEmpresa) {
        porta = SessaoEmpresa->TerminalAtual().PORTAESCPOS;
        modelo = SessaoEmpresa->TerminalAtual().MODELOESCPOS;
    }
    const TFisPosPrinterModelo modeloPos = TUtilitarios::StrToModeloPosPrinter(modelo);
    const QString texto = MontarComprovante(ASangria, ADados);
    // The viewer is checked on each call, so one installed or cleared between receipts takes
    // effect on the next receipt.
    if (Visualizador())
        Visualizador()(titulo, texto, porta, modeloPos);
    else
        TFrmVisualizarImpressao::Visualizar(titulo, texto, porta, modeloPos);
}

void TImpressaoComprovante::ImprimirSangria(int ANumeroOperacao, int AIDOperador, const QString& AMotivo,
                                            const QString& ADestino, const QString& AOrigem, Currency AValor,
                                            const QString& ANomeOperador, const QDateTime& ADataHora)
{
    // The braces follow TDadosComprovante's field order, which puts Destino before Origem,
    // matching the order of these parameters.
    Imprimir(true, {ANumeroOperacao, AIDOperador, AMotivo, ADestino, AOrigem, AValor, ANomeOperador, ADataHora});
}

void TImpressaoComprovante::ImprimirSuprimento(int ANumeroOperacao, int AIDOperador, const QString& AMotivo,
                                               const QString& ADestino, const QString& AOrigem, Currency AValor,
                                               const QString& ANomeOperador, const QDateTime& ADataHora)
{
    Imprimir(false, {ANumeroOperacao, AIDOperador, AMotivo, ADestino, AOrigem, AValor, ANomeOperador, ADataHora});
}
