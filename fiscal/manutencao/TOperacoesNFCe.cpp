#include "fiscal/manutencao/TOperacoesNFCe.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "core/TClassificacaoErro.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TDocumentoFiscal.h"
#include "core/TLembreteNFCeOffline.h"
#include "core/TSerieFiscal.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSituacaoVenda.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/VerificacaoInternet.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "core/caixa/TTravaCaixa.h"
#include "core/TSessaoUsuario.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "fiscal/nfce/TReconstrucaoNFCe.h"
#include "fiscal/notafiscal/EmailDocumentoFiscal.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "fiscal/sefaz/TSituacaoNFCe.h"
#include "core/TVezVenda.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "fiscal/manutencao/TRegistroInutilizacaoNFCe.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "nfe/model/TNFe.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/venda/TCancelamentoRegistrado.h"
#include "pos/venda/TDenegacaoRegistrada.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TGeralConfNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRecepcao.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRetRecepcao.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "pos/venda/TTravaVenda.h"
#include "pos/venda/TNumerosAbandonados.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"

namespace {

namespace V = VocabularioVenda;

QString texto(const char* AUtf8) { return QString::fromUtf8(AUtf8); }

const QString CRLF = QStringLiteral("\r\n");
const QString TituloCancelamento = QStringLiteral("Cancelamento");
const QString TituloDocumento = QStringLiteral("Documento Fiscal");

QString seisDigitos(int ANumero) { return TUtilitarios::ZeroEsquerda(QString::number(ANumero), 6); }

// The wait box, closed whatever happens.
class TEspera
{
public:
    TEspera(const QString& ATitulo, const QString& ATexto) { TSistemaMensagens::MsgEsperar(ATitulo, ATexto, true); }
    ~TEspera() { fechar(); }
    TEspera(const TEspera&) = delete;
    TEspera& operator=(const TEspera&) = delete;
    void fechar()
    {
        if (FAberta)
            TSistemaMensagens::MsgEsperar(QString(), QString(), false);
        FAberta = false;
    }

private:
    bool FAberta = true;
};

int planoContasCancelada() { return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().PLA_CONTAS_VENDACANCELADA : 0; }

// The active company; none is a company without settings (no environment either).
TDadosEmpresa empresaAtiva() { return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa() : TDadosEmpresa(); }

QString soDigitos(const QString& ATexto)
{
    QString r;
    for (const QChar c : ATexto)
        if (c.isDigit())
            r += c;
    return r;
}

// A field of the voiding dialog as an integer; raises the conversion error for anything else.
int inteiro(const QString& ATexto)
{
    bool ok = false;
    const int valor = ATexto.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(ATexto));
    return valor;
}

} // namespace

std::optional<TVendaNFCe> TVendaNFCe::LerEscolhida(int ACodigo, const QString& ATitulo)
{
    std::optional<TVendaNFCe> venda = ACodigo > 0 ? Ler(ACodigo) : std::nullopt;
    if (!venda)
        TSistemaMensagens::Avisar(QStringLiteral("Nenhuma venda selecionada: escolha uma venda da lista."), ATitulo);
    return venda;
}

std::optional<TVendaNFCe> TVendaNFCe::Ler(int ACodigo)
{
    Query q(ConexaoDoPrograma(), QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    auto t = [&q](const char* c) { return q.field(QString::fromLatin1(c)).asString().trimmed(); };
    TVendaNFCe v;
    v.CODIGO = ACodigo;
    v.EMPRESA = q.field(QStringLiteral("EMPRESA")).asInteger();
    v.NUMERO_NOTAFISCAL = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
    v.TIPO_NF = t("TIPO_NF");
    v.MODELO = t("MODELO");
    v.SERIE = t("SERIE");
    // Trimmed where the actions read it: a stored blank name is no file.
    v.NFE_ARQUIVO = q.field(QStringLiteral("NFE_ARQUIVO")).asString();
    v.NFE_TRANSMITIDO = t("NFE_TRANSMITIDO");
    v.OPERACAO = t("OPERACAO");
    v.STATUS = t("STATUS");
    v.NFE_CHAVEACESSO = t("NFE_CHAVEACESSO");
    v.NFE_PROTOCOLOUSO = t("NFE_PROTOCOLOUSO");
    v.NFE_RECIBO = t("NFE_RECIBO");
    v.NFE_SITUACAOCODIGO = t("NFE_SITUACAOCODIGO");
    v.NOME_TERMINAL = t("NOME_TERMINAL");
    return v;
}

TOperacoesNFCe::TOperacoesNFCe(TdmNFe& ADm, TListaNFCe ALista) : FDm(ADm), FLista(ALista) {}

bool TOperacoesNFCe::RecusarSemAmbiente() const
{
    return TConfiguracaoFiscal::RecusarSemAmbiente(empresaAtiva(), TituloDocumento);
}

bool TOperacoesNFCe::VerificarArquivoXML(const TVendaNFCe& AVenda) const
{
    const QString arquivo = AVenda.NFE_ARQUIVO.trimmed();
    if (!arquivo.isEmpty() && QFileInfo(arquivo).isFile())
        return true;
    if (FLista == TListaNFCe::Escritorio)
        TSistemaMensagens::Erro(QStringLiteral("Arquivo XML não foi encontrado.") + CRLF + QStringLiteral("Arquivo: ") +
                                    CRLF + (arquivo.isEmpty() ? QStringLiteral("<não encontrado>") : arquivo),
                                TituloDocumento);
    else
        TSistemaMensagens::Informar(QStringLiteral("Arquivo XML não foi encontrado.") + CRLF + arquivo, TituloDocumento);
    return false;
}

bool TOperacoesNFCe::Cancelar(const TVendaNFCe& AVenda)
{
    const bool escritorio = FLista == TListaNFCe::Escritorio;
    if (escritorio && AVenda.CODIGO <= 0) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione uma venda válida"), TituloCancelamento);
        return false;
    }
    bool cancelada = false;
    FFinalCancelamento = {};
    FCancelamentoNaoGravado = false;
    // An older version's row with no kind and model 65 is an NFC-e, as its situation reads.
    if (AVenda.TIPO_NF == texto(V::TipoNF::NFCE) || (AVenda.TIPO_NF.isEmpty() && AVenda.MODELO == u"65"))
        cancelada = CancelarNFCe(AVenda);
    else if (AVenda.TIPO_NF == texto(V::TipoNF::PDV))
        cancelada = CancelarVendaPDV(AVenda);
    else if (escritorio)
        TSistemaMensagens::Informar(QStringLiteral("Tipo de documento não suportado para cancelamento"),
                                    TituloCancelamento);
    if (!cancelada)
        return false;
    // The accountant's copy goes after the commit: a failure here leaves the cancellation whole.
    if (escritorio && AVenda.TIPO_NF == texto(V::TipoNF::NFCE)) {
        try {
            TUtilitarios::EnviarEmailNFContador(AVenda.CODIGO, FDm.FisNFe1(), true);
        } catch (const std::exception& e) {
            TSistemaMensagens::Atencao(QStringLiteral("Venda cancelada, mas ocorreu erro nas operações complementares: ") +
                                           TClassificacaoErro::Mensagem(e),
                                       QStringLiteral("Atenção"));
        }
    }
    // What followed the cancellation is told with it: the cash handed back, or what waits and the
    // keys that finish it.
    const QString sucesso = QStringLiteral("Venda cancelada com sucesso.");
    if (FFinalCancelamento.Texto.isEmpty())
        TSistemaMensagens::Informar(sucesso, TituloCancelamento);
    else if (FFinalCancelamento.Aguardando)
        TSistemaMensagens::Atencao(sucesso + CRLF + CRLF + FFinalCancelamento.Texto, TituloCancelamento);
    else
        TSistemaMensagens::Informar(sucesso + CRLF + FFinalCancelamento.Texto, TituloCancelamento);
    return true;
}

bool TOperacoesNFCe::CancelarNFCe(const TVendaNFCe& AVenda)
{
    if (RecusarSemAmbiente())
        return false;
    const QString numero = seisDigitos(AVenda.NUMERO_NOTAFISCAL);
    const QString arquivo = AVenda.NFE_ARQUIVO.trimmed();
    if (!VerificarArquivoXML(AVenda))
        return false;
    // Another terminal asking the authority about this sale is told at once, before any question.
    if (const QString ocupada = TVezVenda::Ocupada(ConexaoDoPrograma(), AVenda.CODIGO); !ocupada.isEmpty()) {
        TSistemaMensagens::Avisar(ocupada, TituloCancelamento);
        return false;
    }
    // The sale's situation as stored now, never the list's raw columns, says whether the authority
    // may be asked to cancel it: the same table its record asks afterwards.
    const TSituacaoVenda::TRespostas& situacao =
        TSituacaoVenda::Respostas(TSituacaoVenda::Ler(ConexaoDoPrograma(), AVenda.CODIGO));
    if (situacao.Encerrada && situacao.Documento != TSituacaoVenda::TDocumento::Denegado) {
        // What of it still waits is finished by the keys that finish a waiting refund.
        const QString restante = TCancelamentoRegistrado::TextoRestante(AVenda.CODIGO, false);
        TSistemaMensagens::Informar(QStringLiteral("Documento fiscal já foi cancelado.") +
                                        (restante.isEmpty() ? QString() : CRLF + restante),
                                    TituloCancelamento);
        return false;
    }
    if (situacao.Situacao == TSituacaoVenda::TSituacao::Aberta) {
        TSistemaMensagens::Informar(QStringLiteral("Venda ainda não foi concluída."), TituloCancelamento);
        return false;
    }
    if (const QString recusa = TConversaSefaz::Recusa(AVenda.CODIGO, situacao, TConversaSefaz::TPedido::Cancelamento);
        !recusa.isEmpty()) {
        TSistemaMensagens::Informar(recusa, TituloCancelamento);
        return false;
    }
    if (!ConfirmarEstornoAguardando(AVenda))
        return false;
    const std::optional<QString> justificativa = PedirJustificativa ? PedirJustificativa(AVenda) : std::nullopt;
    if (!justificativa)
        return false;

    TFisNFe& nfe = FDm.FisNFe1();
    TConversaSefaz::TCancelamento registro;
    {
        // The sale's turn with the authority: a terminal sending or settling it meanwhile is told at
        // once, and this cancellation is told so while another holds it.
        std::optional<TVezVenda> vez;
        try {
            vez.emplace(ConexaoDoPrograma(), AVenda.CODIGO, TVezVenda::TerminalAtual(), TVezVenda::TAcao::Cancelamento);
        } catch (const EVendaEmConversa& e) {
            TSistemaMensagens::Avisar(e.mensagem(), TituloCancelamento);
            return false;
        }
        TEspera espera(QStringLiteral("Cancelar Venda: ") + numero, QStringLiteral("Aguarde... cancelando NFC-e."));
        nfe.NotasFiscais().Clear();
        nfe.NotasFiscais().LoadFromFile(arquivo);
        const TProcNFe& proc = nfe.NotasFiscais().Items(0).NFe().procNFe;
        const QString chave = proc.chNFe.isEmpty() ? nfe.NotasFiscais().Items(0).NumID() : proc.chNFe;
        registro = TConversaSefaz::Cancelar(nfe, chave, proc.nProt.isEmpty() ? AVenda.NFE_PROTOCOLOUSO : proc.nProt,
                                            SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().CNPJ : QString(),
                                            *justificativa, TEventosNotaFiscal::NumeroLote(),
                                            QStringLiteral("NFC-e"),
                                            FLista == TListaNFCe::Escritorio ? QStringLiteral("\"F2 | Cancelar\"")
                                                                             : QStringLiteral("\"Cancelar Venda\""));
        if (registro.Registrado) {
            // Recorded first and alone while the turn is still held.
            espera.fechar();
            const bool aplicado =
                AplicarCancelamento(AVenda, {registro.xMotivo, registro.cStat, registro.nProt, registro.Xml});
            vez.reset();
            if (!aplicado)
                return false;
            if (!registro.FalhaArquivo.isEmpty())
                TSistemaMensagens::Avisar(
                    TConversaSefaz::TextoArquivoNaoGravado(
                        QStringLiteral("o cancelamento da NFC-e %1 (protocolo %2)").arg(numero, registro.nProt),
                        registro.FalhaArquivo,
                        registro.Xml.isEmpty()
                            ? QStringLiteral("A resposta não trouxe o evento processado: o cancelamento está "
                                             "gravado na venda, sem o arquivo do evento.")
                            : QStringLiteral("O evento processado foi guardado na venda: \"F7 | Email\" da "
                                             "\"Manutenção NFC-e\" o envia com a nota cancelada.")),
                    TituloCancelamento);
        }
    }
    if (!registro.Registrado) {
        TSistemaMensagens::Informar(registro.Falha, TituloCancelamento);
        return false;
    }
    if (MostrarSituacao)
        MostrarSituacao(arquivo);
    return true;
}

bool TOperacoesNFCe::LancarNoCaixa(const TVendaNFCe& AVenda)
{
    return TVendasAguardandoCaixa(*dmConexao).LancarPeloEscritorio(AVenda.EMPRESA, AVenda.CODIGO,
                                                                   QStringLiteral("Lançar no Caixa"));
}

bool TOperacoesNFCe::ConfirmarEstornoAguardando(const TVendaNFCe& AVenda)
{
    // The cancellation is the authority's and may not wait for a register; the cash a closed
    // register counted does: handed back at the user's next opening or by the office's key. Told
    // before anything is sent, so the user may open a register first.
    if (TCancelamentoFinanceiroVenda::RecusaSemCaixa(AVenda.CODIGO).isEmpty())
        return true;
    return TSistemaMensagens::Perguntar(
        QStringLiteral("A venda %1 recebeu R$ %2 em dinheiro num caixa já fechado e você não tem caixa aberto: "
                       "cancelada a NFC-e, o estorno fica aguardando caixa e é lançado %3.\r\nCancelar a NFC-e "
                       "mesmo assim?")
            .arg(AVenda.CODIGO)
            .arg(FormatFloat(u"#,##0.00", TCancelamentoFinanceiroVenda::EstornoEmDinheiro(AVenda.CODIGO)),
                 TCancelamentoRegistrado::TeclasParaConcluir(false)),
        TituloCancelamento);
}

bool TOperacoesNFCe::RecusarSemCaixaParaEstorno(const TVendaNFCe& AVenda)
{
    // The cash of a sale whose register has closed is handed back from the user's open register:
    // without one, nothing is asked of the authority and nothing is written.
    const QString recusa = TCancelamentoFinanceiroVenda::RecusaSemCaixa(AVenda.CODIGO);
    if (recusa.isEmpty())
        return false;
    TSistemaMensagens::Avisar(recusa, TituloCancelamento);
    return true;
}

bool TOperacoesNFCe::AplicarCancelamento(const TVendaNFCe& AVenda, const TRegistroSefaz& ARegistro)
{
    TDadosCancelamento d;
    d.IDVenda = AVenda.CODIGO;
    d.Fiscal = true;
    d.Data = TDateTime::fromDateTime(Clock::now());
    d.Motivo = ARegistro.Motivo;
    d.CodigoRetorno = ARegistro.Codigo;
    d.Protocolo = ARegistro.Protocolo;
    d.Xml = ARegistro.Xml;
    d.PlanoContas = planoContasCancelada();
    const QString numero = seisDigitos(AVenda.NUMERO_NOTAFISCAL);
    try {
        switch (TCancelamentoVendaNFCe::Aplicar(d, &FFinalCancelamento)) {
        case TResultadoCancelamento::Cancelada:
            return true;
        case TResultadoCancelamento::JaCancelada: {
            // Another terminal recorded it first; what of it still waited was finished here.
            QString texto = QStringLiteral("Documento fiscal já foi cancelado.");
            if (!FFinalCancelamento.Texto.isEmpty())
                texto += CRLF + CRLF + FFinalCancelamento.Texto;
            TSistemaMensagens::Informar(texto, TituloCancelamento);
            return false;
        }
        case TResultadoCancelamento::VendaInexistente:
            TSistemaMensagens::Atencao(QStringLiteral("A SEFAZ registrou o cancelamento da NFC-e nº %1 (protocolo %2), "
                                                      "mas a venda dela não existe mais neste banco de dados.")
                                           .arg(numero, ARegistro.Protocolo),
                                       TituloCancelamento);
            return false;
        case TResultadoCancelamento::NaoConcluida:
            break;
        }
    } catch (const std::exception& e) {
        // The authority holds the cancellation: the next "Cancelar" asks it (573, then the
        // situation) and records it without a new event.
        FCancelamentoNaoGravado = true;
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Registro do cancelamento da venda %1").arg(AVenda.CODIGO));
        TSistemaMensagens::Erro(QStringLiteral("Ocorreram erros ao gravar o evento no banco de dados") + CRLF +
                                    TClassificacaoErro::Mensagem(e) + CRLF + CRLF +
                                    QStringLiteral("A SEFAZ registrou o cancelamento da NFC-e nº %1 (protocolo %2), mas "
                                                   "ele ainda não foi gravado nesta venda. Use \"%3\" de novo nesta "
                                                   "venda: a SEFAZ é consultada e o cancelamento é gravado, sem novo "
                                                   "evento.")
                                        .arg(numero, ARegistro.Protocolo,
                                             FLista == TListaNFCe::Escritorio ? QStringLiteral("F2 | Cancelar")
                                                                              : QStringLiteral("Cancelar Venda")),
                                TituloCancelamento);
    }
    return false;
}

bool TOperacoesNFCe::CancelarVendaPDV(const TVendaNFCe& AVenda)
{
    const bool escritorio = FLista == TListaNFCe::Escritorio;
    const QString numero = seisDigitos(escritorio ? AVenda.CODIGO : AVenda.NUMERO_NOTAFISCAL);
    if (AVenda.OPERACAO == texto(V::Operacao::CANCELADO)) {
        TSistemaMensagens::Informar(QStringLiteral("Venda já foi cancelada."), TituloCancelamento);
        return false;
    }
    if (AVenda.STATUS == texto(V::Status::ABERTO)) {
        TSistemaMensagens::Informar(QStringLiteral("Venda ainda não foi concluída."), TituloCancelamento);
        return false;
    }
    if (const QString ocupada = TVezVenda::Ocupada(ConexaoDoPrograma(), AVenda.CODIGO); !ocupada.isEmpty()) {
        TSistemaMensagens::Avisar(ocupada, TituloCancelamento);
        return false;
    }
    if (RecusarSemCaixaParaEstorno(AVenda))
        return false;
    const QString pergunta = QStringLiteral("Deseja cancelar a venda ") + numero + QStringLiteral(" ?");
    if (!(escritorio ? TSistemaMensagens::Perguntar(QStringLiteral("Cancelar Venda") + CRLF + pergunta,
                                                    QStringLiteral("Confirmação"))
                     : TSistemaMensagens::Perguntar(pergunta, QStringLiteral("Cancelar"))))
        return false;
    // A sale another terminal is asking the authority about is told at once.
    std::optional<TVezVenda> vez;
    try {
        vez.emplace(ConexaoDoPrograma(), AVenda.CODIGO, TVezVenda::TerminalAtual(), TVezVenda::TAcao::Cancelamento);
    } catch (const EVendaEmConversa& e) {
        TSistemaMensagens::Avisar(e.mensagem(), TituloCancelamento);
        return false;
    }
    TEspera espera(QStringLiteral("Cancelar Venda: ") + numero, QStringLiteral("Aguarde... cancelando Venda."));
    TDadosCancelamento d;
    d.IDVenda = AVenda.CODIGO;
    d.Fiscal = false;
    d.Data = TDateTime::fromDateTime(Clock::now());
    d.PlanoContas = planoContasCancelada();
    try {
        const TResultadoCancelamento r = TCancelamentoVendaNFCe::Aplicar(d);
        espera.fechar();
        if (r == TResultadoCancelamento::Cancelada) {
            // The cash the user hands back, told with the cancellation (committed whole).
            try {
                FFinalCancelamento.Texto = TCancelamentoFinanceiroVenda::AvisoDevolucao(AVenda.CODIGO);
            } catch (const std::exception& e) {
                TSistemaMensagens::LogarExcecao(e, QStringLiteral("Estorno da venda cancelada %1").arg(AVenda.CODIGO));
            }
            return true;
        }
        TSistemaMensagens::Informar(r == TResultadoCancelamento::JaCancelada   ? QStringLiteral("Venda já foi cancelada.")
                                    : r == TResultadoCancelamento::NaoConcluida ? QStringLiteral("Venda ainda não foi concluída.")
                                                                               : QStringLiteral("Venda não encontrada para cancelamento"),
                                    TituloCancelamento);
    } catch (const std::exception& e) {
        espera.fechar();
        TSistemaMensagens::Erro(QStringLiteral("Erro ao cancelar venda: ") + TClassificacaoErro::Mensagem(e),
                                TituloCancelamento);
    }
    return false;
}

bool TOperacoesNFCe::Inutilizar(const TPedidoInutilizacao& APedido)
{
    if (RecusarSemAmbiente())
        return false;
    if (APedido.Justificativa.size() < 15) {
        TSistemaMensagens::Avisar(QStringLiteral("Justificativa de Inutilização deve ter mais de 15 caracteres!"));
        return false;
    }
    const int ano = inteiro(APedido.Ano);
    const int modelo = inteiro(APedido.Modelo);
    // This list records NFC-e numbers only: an NF-e number is voided and recorded by the NF-e list,
    // under the NF-e numbering's lock, so that its wizard never numbers a draft with it.
    if (modelo != 65) {
        TSistemaMensagens::Avisar(QStringLiteral("Esta lista inutiliza apenas números de NFC-e (modelo 65): nada foi "
                                                 "enviado à SEFAZ. Números de NF-e (modelo 55) são inutilizados na "
                                                 "lista de Notas Fiscais, em \"Inutilizar\"."));
        return false;
    }
    // "001" is series 1; a series is a number from 0 to 999.
    const std::optional<int> valorSerie = TSerieFiscal::Valor(APedido.Serie);
    if (!valorSerie) {
        TSistemaMensagens::Avisar(QStringLiteral("Série inválida: informe um número de 0 a 999."));
        return false;
    }
    const int serie = *valorSerie;
    const int inicial = inteiro(APedido.Inicial);
    const int final = inteiro(APedido.Final);
    const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    const QString cnpj = soDigitos(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().CNPJ : QString());
    // A number a sale carries (authorised, off-line, written ahead ...) is never voided: the
    // authority knows nothing of an off-line document and would void it. Nor is a number the
    // counter will still issue. Checked with the numbering locked; afterwards terminals take
    // only numbers above the range.
    const QString recusa = TRegistroInutilizacaoNFCe::ConferirFaixa(empresa, modelo, serie, inicial, final);
    if (!recusa.isEmpty()) {
        TSistemaMensagens::Erro(recusa, QStringLiteral("Inutilizar NFC-e"));
        return false;
    }
    // The one conversation voids and records: the range on 102, a number alone answered 563 as a
    // voiding whose record failed before; each in a transaction of its own, a numbering another
    // terminal holds waited for.
    Connection& conexao = ConexaoDoPrograma();
    TConversaSefaz::TRegistroInutilizacao registro;
    registro.Aba = QStringLiteral("Inutilizados");
    registro.Faixa = [&](int AInicial, int AFinal, const QString& AProtocolo) {
        (void)retryOnConflict(conexao, [&] {
            TRegistroInutilizacaoNFCe::RegistrarInutilizacao(empresa, serie, AInicial, AFinal, AProtocolo);
            return true;
        });
    };
    registro.Numero = [&](int ANumero, const QString& AProtocolo) {
        return retryOnConflict(conexao, [&] {
            return TRegistroInutilizacaoNFCe::RegistrarJaInutilizado(empresa, serie, ANumero, AProtocolo);
        });
    };
    const TConversaSefaz::TInutilizacao feita = TConversaSefaz::Inutilizar(
        FDm.FisNFe1(), cnpj, APedido.Justificativa, ano, modelo, serie, inicial, final, registro);
    TSistemaMensagens::Informar(feita.Aviso.isEmpty() ? QStringLiteral("Inutilizado com sucesso!") : feita.Aviso);
    return true;
}

QStringList TOperacoesNFCe::SituacaoNFCe(const QString& AArquivo)
{
    (void)TConfiguracaoFiscal::ExigirAmbiente(empresaAtiva());
    TFisNFe& nfe = FDm.FisNFe1();
    struct TLimpar
    {
        TFisNFe& n;
        ~TLimpar() { n.NotasFiscais().Clear(); }
    } limpar{nfe};
    nfe.NotasFiscais().Clear();
    nfe.NotasFiscais().LoadFromFile(AArquivo.trimmed());
    return TConversaSefaz::Situacao(nfe, QStringLiteral("SITUAÇÃO DA NFCE:"));
}

bool TOperacoesNFCe::Reenviar(const TVendaNFCe& AVenda)
{
    if (RecusarSemAmbiente())
        return false;
    // The sale's situation as stored now, never the list's view of it, decides whether there is
    // anything to send.
    const TSituacaoVenda::TLeitura leitura = TSituacaoVenda::Ler(dmConexao->DBConexao, AVenda.CODIGO);
    const TSituacaoVenda::TRespostas& situacao = TSituacaoVenda::Respostas(leitura);
    if (situacao.Situacao == TSituacaoVenda::TSituacao::AguardandoSefaz)
        return ResolverAguardando(AVenda);
    if (!situacao.Transmitivel) {
        // A sale still open at the counter is told where it is concluded.
        if (situacao.Situacao != TSituacaoVenda::TSituacao::Aberta || !RecusarAbertaNoCaixa(AVenda))
            TSistemaMensagens::Informar(RecusaReenvio(situacao, leitura), TituloDocumento);
        return false;
    }
    if (!VerificarArquivoXML(AVenda))
        return false;
    if (FLista == TListaNFCe::Escritorio
        && !VerificacaoInternet::Conectado(QStringLiteral("NFC-e lista: reenvio recusado"))) {
        TSistemaMensagens::Informar(QStringLiteral("Não a conexão de internet"), TituloDocumento);
        return false;
    }
    return ReenviarNFCe(AVenda);
}

QString TOperacoesNFCe::RecusaReenvio(const TSituacaoVenda::TRespostas& ASituacao, const TSituacaoVenda::TLeitura& AVenda)
{
    using D = TSituacaoVenda::TDocumento;
    // The authority keeps a denied number denied: sending it again only gets the denial again.
    if (ASituacao.Documento == D::Denegado)
        return QStringLiteral("Documento fiscal denegado pela SEFAZ: não pode ser reenviado.");
    if (ASituacao.Encerrada)
        return QStringLiteral("Documento fiscal já foi cancelado e não pode ser reenviado.");
    if (ASituacao.Documento == D::Autorizado || AVenda.NFE_TRANSMITIDO == texto(V::Transmitido::SIM))
        return QStringLiteral("Documento já foi enviado para a SEFAZ.");
    // Any other situation says what it is in its own words (an older version's row included).
    const QString recusa = QStringLiteral("Esta venda está na situação \"%1\" e não aceita envio do documento fiscal: "
                                          "nada foi enviado à SEFAZ.")
                               .arg(QString::fromUtf8(ASituacao.Descricao));
    // Sent once and never answered: only the query records what the authority holds.
    if (ASituacao.Consultavel)
        return recusa + QStringLiteral("\r\n\"F4 | Recuperar\" nesta venda, na janela \"Manutenção NFC-e\", consulta a "
                                       "SEFAZ e grava o que ela tem (autorizada ou denegada).");
    return recusa;
}

class TOperacoesNFCe::TMotorNFCe
{
public:
    explicit TMotorNFCe(TFisNFe& ANFe) : FGeral(ANFe.Configuracoes().Geral())
    {
        FModelo = FGeral.ModeloDF();
        FVersaoDF = FGeral.VersaoDF();
        FVersaoQR = FGeral.VersaoQRCode();
        FIdCSC = FGeral.IdCSC();
        FCSC = FGeral.CSC();
        FRetirarAcentos = FGeral.RetirarAcentos();
    }
    ~TMotorNFCe()
    {
        FGeral.setModeloDF(FModelo);
        FGeral.setVersaoDF(FVersaoDF);
        FGeral.setVersaoQRCode(FVersaoQR);
        FGeral.setIdCSC(FIdCSC);
        FGeral.setCSC(FCSC);
        FGeral.setRetirarAcentos(FRetirarAcentos);
    }
    TMotorNFCe(const TMotorNFCe&) = delete;
    TMotorNFCe& operator=(const TMotorNFCe&) = delete;

    // After the document is loaded: the settings it was signed with.
    static void Aplicar(TFisNFe& ANFe)
    {
        const TDadosEmpresa& empresa = SessaoEmpresa->DadosEmpresa();
        const int terminal = SessaoEmpresa->TerminalSelecionado() ? SessaoEmpresa->TerminalAtual().NFCE_QRCODE : 2;
        const QString qr = ANFe.NotasFiscais().Count() > 0 ? ANFe.NotasFiscais().Items(0).NFe().infNFeSupl.qrCode
                                                           : QString();
        TConfiguracaoFiscal::AplicarNFCe(
            ANFe, empresa,
            TConfiguracaoFiscal::VersaoQRCodeDe(qr).value_or(TConfiguracaoFiscal::VersaoQRCode(terminal)));
    }

private:
    TGeralConfNFe& FGeral;
    TnfModeloDF FModelo{};
    TnfVersaoDF FVersaoDF{};
    TnfVersaoQrCode FVersaoQR{};
    QString FIdCSC;
    QString FCSC;
    bool FRetirarAcentos = true;
};

void TOperacoesNFCe::AvisarNumerosAbandonados()
{
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        return;
    const QList<TNumerosAbandonados::TNumero> pendentes =
        TNumerosAbandonados::Pendentes(ConexaoDoPrograma(), SessaoEmpresa->DadosEmpresa().EMPRESA);
    if (pendentes.isEmpty())
        return;
    TSistemaMensagens::Avisar(QStringLiteral("Números de NFC-e sem documento, aguardando inutilização na SEFAZ:\r\n") +
                                  TNumerosAbandonados::Texto(pendentes) +
                                  QStringLiteral("\r\nUse \"Inutilizar\" para inutilizá-los."),
                              QStringLiteral("NFC-e sem documento"));
}

QString TOperacoesNFCe::MensagemAbertaNoCaixa(int AIDVenda, const QString& ATerminal)
{
    return QStringLiteral("A venda %1 ainda está aberta no caixa do terminal %2: a NFC-e dela é concluída lá, com "
                          "\"F5 - Concluir Venda\" na tela de venda (ou cancelada no PDV), não pela lista.")
        .arg(AIDVenda)
        .arg(ATerminal.isEmpty() ? QStringLiteral("(sem nome)") : ATerminal);
}

bool TOperacoesNFCe::RecusarAbertaNoCaixa(const TVendaNFCe& AVenda) const
{
    // As stored now, never as the list read it: a counter may have restored the sale since.
    const TSituacaoVenda::TLeitura leitura = TSituacaoVenda::Ler(ConexaoDoPrograma(), AVenda.CODIGO);
    if (!leitura.Existe || TSituacaoVenda::Classificar(leitura) != TSituacaoVenda::TSituacao::Aberta)
        return false;
    const std::optional<TVendaNFCe> agora = TVendaNFCe::Ler(AVenda.CODIGO);
    TSistemaMensagens::Informar(MensagemAbertaNoCaixa(AVenda.CODIGO, agora ? agora->NOME_TERMINAL : AVenda.NOME_TERMINAL),
                                TituloDocumento);
    return true;
}

bool TOperacoesNFCe::NaVendaTravada(const TVendaNFCe& AVenda, const std::function<void()>& AOperacao)
{
    Connection& conexao = ConexaoDoPrograma();
    FAvisos.clear();
    FDenegadaAgora = false;
    FGravacaoRecusada.clear();
    FOperacaoRegistro = TTransicaoVenda::TOperacao::Transmissao;
    FArquivoNaoGravado = false;
    bool feita = false;
    bool ocupada = false;
    {
        // The sale's turn with the authority, never its row, is held while the authority is asked:
        // another terminal meeting the turn is told at once, and every reader of the sale goes on.
        // Each outcome is written in a short transaction of its own that locks the row and reads it
        // again (the authority's answer first and alone).
        std::optional<TVezVenda> vez;
        try {
            vez.emplace(conexao, AVenda.CODIGO, TVezVenda::TerminalAtual(), TVezVenda::TAcao::Transmissao);
        } catch (const EVendaEmConversa& e) {
            FAvisos << e.mensagem();
            ocupada = true;
        }
        // The row as the list showed it: not sent, cancelled or given another file meanwhile.
        const std::optional<TVendaNFCe> atual = ocupada ? std::nullopt : TVendaNFCe::Ler(AVenda.CODIGO);
        if (atual && atual->STATUS == AVenda.STATUS && atual->NFE_TRANSMITIDO == AVenda.NFE_TRANSMITIDO
            && atual->OPERACAO == AVenda.OPERACAO && atual->NFE_ARQUIVO.trimmed() == AVenda.NFE_ARQUIVO.trimmed()
            && atual->NFE_SITUACAOCODIGO == AVenda.NFE_SITUACAOCODIGO) {
            Checkpoint::reach(QString::fromLatin1(PassoTravada));
            AOperacao();
            feita = true;
        }
    }
    if (!feita && !ocupada)
        TSistemaMensagens::Informar(TTravaVenda::MensagemMudou(AVenda.CODIGO) +
                                        QStringLiteral("\r\nAtualize a lista e confira a venda."),
                                    TituloDocumento);
    // Told once the turn is free again.
    const QStringList avisos = std::exchange(FAvisos, {});
    for (const QString& aviso : avisos)
        TSistemaMensagens::Informar(aviso, TituloDocumento);
    return feita;
}

bool TOperacoesNFCe::ReenviarNFCe(const TVendaNFCe& AVenda)
{
    FNaoConfirmada.clear();
    if (RecusarAbertaNoCaixa(AVenda))
        return false;
    // Sent only as the sale's situation says, whichever key or list asks: a row an older version
    // left in a situation that may not be sent is told what it is, nothing sent.
    if (const TSituacaoVenda::TLeitura leitura = TSituacaoVenda::Ler(ConexaoDoPrograma(), AVenda.CODIGO);
        !leitura.Existe
        || !TConversaSefaz::Recusa(AVenda.CODIGO, TSituacaoVenda::Respostas(leitura), TConversaSefaz::TPedido::Envio)
                .isEmpty()) {
        FNaoConfirmada = RecusaReenvio(TSituacaoVenda::Respostas(leitura), leitura);
        TSistemaMensagens::Informar(FNaoConfirmada, TituloDocumento);
        return false;
    }
    if (!VerificarArquivoXML(AVenda))
        return false;
    if (RecusarSemAmbiente())
        return false;
    const QString arquivo = AVenda.NFE_ARQUIVO.trimmed();
    TFisNFe& nfe = FDm.FisNFe1();
    bool confirmada = false;
    // The send's failure, raised once the turn is free again.
    QString falha;
    {
        const TMotorNFCe motor(nfe);
        TEspera espera(QStringLiteral("NFC-e: ") + seisDigitos(AVenda.NUMERO_NOTAFISCAL) +
                           QStringLiteral(" emitida em modo off-line."),
                       QStringLiteral("Aguarde... reenviando NFC-e."));
        const bool travada = NaVendaTravada(AVenda, [&] {
            confirmada = false;
            falha.clear();
            FItensSemRetido.clear();
            const QString lote = TUtilitarios::GerarLoteNFe();
            nfe.NotasFiscais().Clear();
            nfe.NotasFiscais().LoadFromFile(arquivo);
            TMotorNFCe::Aplicar(nfe);
            // An off-line document is sent as stored, once the authority holds no on-line
            // attempt of its number. An on-line one was written ahead at the counter and may be at
            // the authority, or too old for it: it is asked about first, as the counter's re-issue
            // asks.
            const TPreparo preparo = nfe.NotasFiscais().Items(0).NFe().Ide.tpEmis == TFisTipoEmissao::teOffLine
                ? PrepararOffline(AVenda, arquivo)
                : PrepararOnline(AVenda, arquivo);
            if (preparo == TPreparo::Parar)
                return;
            confirmada = preparo == TPreparo::Adotada;
            if (confirmada)
                return;
            // A document built again may carry a new key (another month), under its own name.
            const QString documento = nfe.NotasFiscais().Items(0).NomeArq().isEmpty()
                ? arquivo
                : nfe.NotasFiscais().Items(0).NomeArq();
            const QString chave = nfe.NotasFiscais().Items(0).NumID();
            // The one conversation sends and reads the answer: a key held already is asked about.
            const TConversaSefaz::TResposta r =
                TConversaSefaz::Enviar(nfe, lote, nfe.NotasFiscais().Count() < 2);
            using D = TConversaSefaz::TDesfecho;
            switch (r.Desfecho) {
            case D::Autorizada:
                confirmada = GravarAutorizada(AVenda, nfe.NotasFiscais().Items(0), documento);
                if (const QString semRetido = GeracaoDFe::MsgSemRetido(FItensSemRetido); confirmada && !semRetido.isEmpty())
                    FAvisos << semRetido;
                return;
            case D::Denegada:
                // A denial leaves the marks the counter's denial leaves, its protocol the denial's.
                if (Denegar(AVenda, r.Situacao(), r.ProtocoloDenegacao)) {
                    FNaoConfirmada = FAvisos.last();
                    return;
                }
                FNaoConfirmada =
                    QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2): a denegação foi registrada na venda.")
                        .arg(seisDigitos(AVenda.NUMERO_NOTAFISCAL), r.Texto());
                FAvisos << FNaoConfirmada;
                return;
            case D::Retida: {
                // The authority holds this number already and its query did not tell what of this
                // document: the on-line attempt the counter gave up on may be what it holds.
                const TAdocaoNFCe adocao = Adotar(AVenda, documento, chave);
                confirmada = adocao == TAdocaoNFCe::Autorizada && FGravacaoRecusada.isEmpty();
                if (adocao == TAdocaoNFCe::Nenhuma) {
                    FNaoConfirmada = TConversaSefaz::TextoRetida(
                        QStringLiteral("a NFC-e nº %1").arg(seisDigitos(AVenda.NUMERO_NOTAFISCAL)), r,
                        FLista == TListaNFCe::Escritorio ? QStringLiteral("\"F5 | Transmitir\" ou \"F4 | Recuperar\"")
                                                         : QStringLiteral("\"Reenviar NFCe\""));
                    FAvisos << FNaoConfirmada;
                }
                return;
            }
            case D::Desconhecida:
            case D::Recusada:
            case D::SemResposta:
                falha = r.Texto();
                return;
            }
        });
        if (!travada)
            return false;
    }
    // A denial is committed as the authority gave it; the concluded sale's money follows in its
    // own step, which waits for a register when it must hand cash back and none is open.
    if (!confirmada)
        EstornarSeDenegada(AVenda.CODIGO);
    if (!falha.isEmpty()) {
        FNaoConfirmada = falha;
        throw PlatformError(falha);
    }
    if (!confirmada) {
        if (FNaoConfirmada.isEmpty())
            FNaoConfirmada = FGravacaoRecusada;
        return false;
    }
    try {
        TUtilitarios::EnviarEmailNFContador(AVenda.CODIGO, nfe, true);
    } catch (const std::exception& e) {
        FailureLog::reportCurrent(QStringLiteral("ReenviarNFCe: e-mail ao contador"));
        TSistemaMensagens::Atencao(TClassificacaoErro::Mensagem(e), QStringLiteral("Atenção"));
    }
    return confirmada;
}

TOperacoesNFCe::TPreparo TOperacoesNFCe::PrepararOnline(const TVendaNFCe& AVenda, const QString& AArquivo)
{
    TFisNFe& nfe = FDm.FisNFe1();
    const TConversaSefaz::TConsulta consulta = TConversaSefaz::Consultar(nfe);
    const TSituacaoNFCe::TResposta& resposta = consulta.Resposta;
    const QString numero = seisDigitos(AVenda.NUMERO_NOTAFISCAL);
    switch (resposta.Situacao) {
    case TSituacaoNFCe::TSituacao::Autorizada:
        return GravarAutorizada(AVenda, nfe.NotasFiscais().Items(0), AArquivo) ? TPreparo::Adotada : TPreparo::Parar;
    case TSituacaoNFCe::TSituacao::Denegada:
        if (!Denegar(AVenda, resposta, consulta.ProtocoloDenegacao))
            FAvisos << QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2): a denegação foi registrada na venda.")
                           .arg(numero, TSituacaoNFCe::Texto(resposta));
        return TPreparo::Parar;
    case TSituacaoNFCe::TSituacao::Desconhecida:
        // Not at the authority: built again from the sale, same number and key, issued now.
        try {
            FItensSemRetido = TReconstrucaoNFCe::Reconstruir(nfe, AVenda.CODIGO, AArquivo);
        } catch (const EGeracaoAbortada&) {
            // The builder told the user which item stops it; nothing is sent and no second box
            // says so again. "Reenviar Todas" names it in its summary.
            FNaoConfirmada = QStringLiteral("a NFC-e nº %1 não foi gerada de novo: corrija o item indicado no aviso "
                                            "e transmita novamente.")
                                 .arg(numero);
            return TPreparo::Parar;
        }
        return TPreparo::Enviar;
    case TSituacaoNFCe::TSituacao::SemResposta:
    case TSituacaoNFCe::TSituacao::Indefinida:
        break;
    }
    FAvisos << QStringLiteral("Não foi possível consultar a situação da NFC-e nº %1 na SEFAZ (%2).\r\n"
                              "O documento foi mantido como está; transmita novamente mais tarde.")
                   .arg(numero, TSituacaoNFCe::Texto(resposta));
    return TPreparo::Parar;
}

TOperacoesNFCe::TPreparo TOperacoesNFCe::PrepararOffline(const TVendaNFCe& AVenda, const QString& AArquivo)
{
    TFisNFe& nfe = FDm.FisNFe1();
    const QString chave = nfe.NotasFiscais().Items(0).NumID();
    const TConversaSefaz::TConsultaGemea outra =
        TConversaSefaz::ConsultarGemea(nfe, chave, AArquivo, [](TFisNFe& ANFe) { TMotorNFCe::Aplicar(ANFe); });
    if (const std::optional<TPreparo> adotada = AdotarGemea(AVenda, outra))
        return *adotada;
    const TSituacaoNFCe::TGemea& gemea = outra.Gemea;
    const QString numero = seisDigitos(AVenda.NUMERO_NOTAFISCAL);
    if (gemea.Resposta.Situacao == TSituacaoNFCe::TSituacao::Desconhecida) {
        // No on-line attempt at the authority: the off-line document goes as stored.
        nfe.NotasFiscais().Clear();
        nfe.NotasFiscais().LoadFromFile(AArquivo);
        TMotorNFCe::Aplicar(nfe);
        return TPreparo::Enviar;
    }
    // The on-line attempt may be held: sending the off-line one could declare the sale twice.
    FAvisos << QStringLiteral("Não foi possível consultar na SEFAZ a emissão on-line da NFC-e nº %1 (%2).\r\n"
                              "A cópia em contingência não foi enviada; transmita novamente mais tarde.")
                   .arg(numero, TSituacaoNFCe::Texto(gemea.Resposta));
    return TPreparo::Parar;
}

std::optional<TOperacoesNFCe::TPreparo> TOperacoesNFCe::AdotarGemea(const TVendaNFCe& AVenda,
                                                                    const TConversaSefaz::TConsultaGemea& AOutra)
{
    TFisNFe& nfe = FDm.FisNFe1();
    const TSituacaoNFCe::TGemea& gemea = AOutra.Gemea;
    const QString numero = seisDigitos(AVenda.NUMERO_NOTAFISCAL);
    switch (gemea.Resposta.Situacao) {
    case TSituacaoNFCe::TSituacao::Autorizada: {
        // The sale is declared already: the on-line document is adopted, the off-line one is
        // never sent.
        if (gemea.ComDocumento)
            return GravarAutorizada(AVenda, nfe.NotasFiscais().Items(0), gemea.Arquivo) ? TPreparo::Adotada
                                                                                       : TPreparo::Parar;
        if (!GravarProtocolo(AVenda, {gemea.Arquivo, gemea.Chave, gemea.Resposta.cStat,
                                      AOutra.Consulta.ProtocoloAutorizacao, gemea.Resposta.xMotivo}))
            return TPreparo::Parar;
        FAvisos << QStringLiteral("A NFC-e nº %1 já estava autorizada pela SEFAZ na emissão on-line (chave %2): ela "
                                  "foi adotada na venda e a cópia em contingência não foi enviada.\r\nO arquivo "
                                  "da emissão on-line (%3) não está neste computador.")
                       .arg(numero, gemea.Chave, gemea.Arquivo);
        return TPreparo::Adotada;
    }
    case TSituacaoNFCe::TSituacao::Denegada:
        if (!Denegar(AVenda, gemea.Resposta, AOutra.Consulta.ProtocoloDenegacao))
            FAvisos << QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2): a denegação foi registrada na venda.")
                           .arg(numero, TSituacaoNFCe::Texto(gemea.Resposta));
        return TPreparo::Parar;
    case TSituacaoNFCe::TSituacao::Desconhecida:
    case TSituacaoNFCe::TSituacao::SemResposta:
    case TSituacaoNFCe::TSituacao::Indefinida:
        break;
    }
    return std::nullopt;
}

bool TOperacoesNFCe::Denegar(const TVendaNFCe& AVenda, const TSituacaoNFCe::TResposta& AResposta, const QString& AProtocolo)
{
    // A finishing step that failed is told once, with the key that finishes it.
    QString falha;
    try {
        falha = TResolucaoVendaNFCe::Denegar(ConexaoDoPrograma(), AVenda.CODIGO, AVenda.STATUS, AResposta, AProtocolo);
    } catch (const std::exception& e) {
        // The authority denied it; here its record was refused, nothing of it written. Told as what
        // it is, once, with the key that asks the authority again and records it.
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Registro da denegação da venda %1").arg(AVenda.CODIGO));
        FAvisos << QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2%3), mas a denegação não foi gravada nesta "
                                  "venda: %4\r\nA venda fica como estava; \"F4 | Recuperar\" nesta venda%5 consulta a "
                                  "SEFAZ e grava a denegação, sem novo envio.")
                       .arg(seisDigitos(AVenda.NUMERO_NOTAFISCAL), TSituacaoNFCe::Texto(AResposta),
                            AProtocolo.isEmpty() ? QString() : QStringLiteral(", protocolo %1").arg(AProtocolo),
                            TClassificacaoErro::Mensagem(e),
                            FLista == TListaNFCe::Escritorio ? QString()
                                                             : QStringLiteral(", na janela \"Manutenção NFC-e\","));
        return true;
    }
    if (!falha.isEmpty())
        FAvisos << falha;
    // A row denied before keeps its marks and its one refund: only a denial stored now offers it.
    FDenegadaAgora = FDenegadaAgora || AVenda.STATUS != texto(V::Status::DENEGADO);
    return !falha.isEmpty();
}

void TOperacoesNFCe::EstornarSeDenegada(int AIDVenda)
{
    if (!std::exchange(FDenegadaAgora, false))
        return;
    const std::optional<TVendaNFCe> agora = TVendaNFCe::Ler(AIDVenda);
    if (agora && agora->STATUS == texto(V::Status::DENEGADO))
        if (const QString aviso = TResolucaoVendaNFCe::EstornarDenegada(AIDVenda); !aviso.isEmpty())
            TSistemaMensagens::Avisar(aviso, TituloDocumento);
}

bool TOperacoesNFCe::ResolverAguardando(const TVendaNFCe& AVenda)
{
    if (RecusarSemAmbiente())
        return false;
    TFisNFe& nfe = FDm.FisNFe1();
    const TMotorNFCe motor(nfe);
    return TResolucaoVendaNFCe(nfe, [](TFisNFe& ANFe) { TMotorNFCe::Aplicar(ANFe); }).ResolverAguardando(AVenda.CODIGO);
}

int TOperacoesNFCe::ReenviarTodas(int AEmpresa)
{
    if (RecusarSemAmbiente())
        return 0;
    const QList<TNFCeOffline> pendentes = TLembreteNFCeOffline::Pendentes(ConexaoDoPrograma(), AEmpresa);
    if (pendentes.isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("Não há NFC-e OFFline a transmitir."), TituloDocumento);
        return 0;
    }
    int confirmadas = 0;
    QStringList falhas;
    for (const TNFCeOffline& pendente : pendentes) {
        const QString numero = QStringLiteral("Nº ") + seisDigitos(pendente.NUMERO_NOTAFISCAL) + QStringLiteral(": ");
        const std::optional<TVendaNFCe> venda = TVendaNFCe::Ler(pendente.CODIGO);
        if (!venda)
            continue;
        // Told once in the summary, not in a box per document.
        if (!QFileInfo(venda->NFE_ARQUIVO.trimmed()).isFile()) {
            falhas << numero + QStringLiteral("Arquivo XML não foi encontrado (") + venda->NFE_ARQUIVO.trimmed() + u')';
            continue;
        }
        try {
            if (ReenviarNFCe(*venda))
                ++confirmadas;
            else
                falhas << numero + (FNaoConfirmada.isEmpty() ? QStringLiteral("não autorizada") : FNaoConfirmada);
        } catch (const std::exception& e) {
            falhas << numero + TClassificacaoErro::Mensagem(e);
        }
    }
    QString texto = QStringLiteral("%1 de %2 NFC-e OFFline transmitidas.").arg(confirmadas).arg(pendentes.size());
    if (!falhas.isEmpty())
        texto += CRLF + CRLF + QStringLiteral("Não transmitidas:") + CRLF + falhas.join(CRLF);
    TSistemaMensagens::Informar(texto, TituloDocumento);
    return confirmadas;
}

TOperacoesNFCe::TAdocaoNFCe TOperacoesNFCe::Adotar(const TVendaNFCe& AVenda, const QString& AArquivo,
                                                   const QString& AChave)
{
    TFisNFe& nfe = FDm.FisNFe1();
    const QDir pasta = QFileInfo(AArquivo).absoluteDir();
    const QString gemea = TSituacaoNFCe::ChaveGemea(AChave);
    const std::pair<QString, QString> candidatos[] = {
        {AChave, AArquivo}, {gemea, gemea.isEmpty() ? QString() : pasta.filePath(gemea + QStringLiteral("-nfe.xml"))}};
    for (const auto& [chave, arquivo] : candidatos) {
        if (chave.isEmpty() || !QFileInfo(arquivo).isFile())
            continue;
        nfe.NotasFiscais().Clear();
        nfe.NotasFiscais().LoadFromFile(arquivo);
        if (nfe.NotasFiscais().Count() != 1 || nfe.NotasFiscais().Items(0).NumID() != chave)
            continue;
        const TConversaSefaz::TConsulta consulta = TConversaSefaz::Consultar(nfe);
        const TSituacaoNFCe::TResposta& resposta = consulta.Resposta;
        if (resposta.Situacao == TSituacaoNFCe::TSituacao::Autorizada)
            return GravarAutorizada(AVenda, nfe.NotasFiscais().Items(0), arquivo) ? TAdocaoNFCe::Autorizada
                                                                                   : TAdocaoNFCe::NaoGravada;
        if (resposta.Situacao == TSituacaoNFCe::TSituacao::Denegada) {
            // The number is denied for good, whichever of its documents the authority read.
            if (!Denegar(AVenda, resposta, consulta.ProtocoloDenegacao))
                FAvisos << QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2): a denegação foi registrada na venda.")
                               .arg(seisDigitos(AVenda.NUMERO_NOTAFISCAL), TSituacaoNFCe::Texto(resposta));
            return TAdocaoNFCe::Denegada;
        }
    }
    return TAdocaoNFCe::Nenhuma;
}

bool TOperacoesNFCe::GravarAutorizada(const TVendaNFCe& AVenda, NotaFiscal& ANota, const QString& AArquivo)
{
    // What the authority holds is recorded first and alone; its file follows and a failure to
    // write it (a full disk, a folder on a share gone) never loses the record.
    const TProcNFe& proc = ANota.NFe().procNFe;
    const QString chave = proc.chNFe.isEmpty() ? ANota.NumID() : proc.chNFe;
    if (!GravarProtocolo(AVenda, {AArquivo, chave, proc.cStat, proc.nProt, proc.xMotivo}))
        return false;
    try {
        // The nfeProc takes the signed document's place, under its name.
        if (!ANota.GravarXML(QFileInfo(AArquivo).fileName(), QFileInfo(AArquivo).absolutePath()))
            throw InputOutputError(QStringLiteral("Não foi possível gravar o arquivo ") + AArquivo);
    } catch (const std::exception& e) {
        FArquivoNaoGravado = true;
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Arquivo da autorização da venda %1").arg(AVenda.CODIGO));
        FAvisos << TConversaSefaz::TextoArquivoNaoGravado(
            QStringLiteral("a autorização da NFC-e nº %1 (chave %2, protocolo %3)")
                .arg(seisDigitos(AVenda.NUMERO_NOTAFISCAL), chave, proc.nProt),
            TClassificacaoErro::Mensagem(e),
            FLista == TListaNFCe::Escritorio
                ? QStringLiteral("\"F4 | Recuperar\" nesta venda salva o arquivo de novo.")
                : QStringLiteral("\"F4 | Recuperar\" nesta venda, na janela \"Manutenção NFC-e\", salva o arquivo de "
                                 "novo."));
    }
    return true;
}

bool TOperacoesNFCe::GravarProtocolo(const TVendaNFCe& AVenda, const TResolucaoVendaNFCe::TProtocolo& AProtocolo)
{
    try {
        TResolucaoVendaNFCe::GravarAutorizada(ConexaoDoPrograma(), AVenda.CODIGO, AVenda.STATUS, AProtocolo,
                                              FOperacaoRegistro);
        return true;
    } catch (const std::exception& e) {
        // The authority holds the document authorised; here the record was refused. Never counted
        // as done, never swallowed: told as what it is, the row left where the key records it.
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Registro da autorização da venda %1").arg(AVenda.CODIGO));
        FGravacaoRecusada = QStringLiteral("A SEFAZ autorizou a NFC-e nº %1 (chave %2, protocolo %3), mas a autorização "
                                           "não foi gravada nesta venda: %4\r\nA venda fica como estava; %5 nesta "
                                           "venda consulta a SEFAZ e grava a autorização, sem novo envio.")
                                .arg(seisDigitos(AVenda.NUMERO_NOTAFISCAL), AProtocolo.Chave, AProtocolo.nProt,
                                     TClassificacaoErro::Mensagem(e),
                                     FLista == TListaNFCe::Escritorio ? QStringLiteral("\"F4 | Recuperar\"")
                                                                      : QStringLiteral("\"Reenviar NFCe\""));
        FAvisos << FGravacaoRecusada;
        return false;
    }
}

bool TOperacoesNFCe::RecuperarNFCe(const TVendaNFCe& AVenda)
{
    if (RecusarSemAmbiente())
        return false;
    // A denial whose rest no waiting row holds (a sale given up at the counter, or a row an older
    // version left denied by its code only) is finished here, nothing asked of the authority: no
    // other key reaches it.
    if (TDenegacaoRegistrada::AConcluir(ConexaoDoPrograma(), AVenda.CODIGO)
        && !TCancelamentoRegistrado::Pendente(AVenda.CODIGO)) {
        try {
            if (TDenegacaoRegistrada::RetomarSemEspera(AVenda.CODIGO)) {
                QString texto = TDenegacaoRegistrada::TextoConcluida(AVenda.CODIGO);
                if (const QString resto = TCancelamentoRegistrado::TextoRestante(AVenda.CODIGO, false); !resto.isEmpty())
                    texto += CRLF + resto;
                TSistemaMensagens::Informar(texto, TituloDocumento);
                return true;
            }
        } catch (const std::exception& e) {
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Conclusão da denegação da venda %1").arg(AVenda.CODIGO));
            TSistemaMensagens::Atencao(TDenegacaoRegistrada::TextoAguardando(AVenda.CODIGO, QString(),
                                                                             TClassificacaoErro::Mensagem(e), false),
                                       TituloDocumento);
            return false;
        }
    }
    // A sale given up at the counter by its situation as stored now, never by its raw STATUS: one
    // the authority denied keeps 'AGUARDANDO_SEFAZ' while its rest waits, and is refused below
    // before anything is asked.
    if (TSituacaoVenda::Classificar(TSituacaoVenda::Ler(ConexaoDoPrograma(), AVenda.CODIGO))
        == TSituacaoVenda::TSituacao::AguardandoSefaz)
        return ResolverAguardando(AVenda);
    if (!VerificarArquivoXML(AVenda))
        return false;
    const QString arquivo = AVenda.NFE_ARQUIVO.trimmed();
    TFisNFe& nfe = FDm.FisNFe1();
    bool recuperada = false;
    const bool travada = NaVendaTravada(AVenda, [&] {
        recuperada = false;
        // A sale still open at a counter is concluded there (its F5 bills its order and posts its
        // money); the list would store its document and nothing else. Asked under the row's lock,
        // as the row is now: a counter settling or concluding it is waited for, and the list may
        // have read the row before a counter restored it.
        const TSituacaoVenda::TLeitura leitura = TSituacaoVenda::Ler(ConexaoDoPrograma(), AVenda.CODIGO);
        const TSituacaoVenda::TRespostas& situacao = TSituacaoVenda::Respostas(leitura);
        if (situacao.Situacao == TSituacaoVenda::TSituacao::Aberta) {
            const std::optional<TVendaNFCe> agora = TVendaNFCe::Ler(AVenda.CODIGO);
            FAvisos << MensagemAbertaNoCaixa(AVenda.CODIGO, agora ? agora->NOME_TERMINAL : AVenda.NOME_TERMINAL);
            return;
        }
        // Whatever the query finds must be recordable on the sale as it is: else nothing is asked.
        if (const QString recusa = TConversaSefaz::Recusa(AVenda.CODIGO, situacao, TConversaSefaz::TPedido::Consulta);
            !recusa.isEmpty()) {
            FAvisos << recusa;
            return;
        }
        // A document sent and never answered takes only the query's answer: its own operation.
        FOperacaoRegistro = situacao.Consultavel ? TTransicaoVenda::TOperacao::Consulta
                                                 : TTransicaoVenda::TOperacao::Transmissao;
        nfe.NotasFiscais().Clear();
        nfe.NotasFiscais().LoadFromFile(arquivo);
        const QString chave = nfe.NotasFiscais().Items(0).NumID();
        const TConversaSefaz::TConsulta consulta = TConversaSefaz::Consultar(nfe);
        const TSituacaoNFCe::TResposta& resposta = consulta.Resposta;
        if (resposta.Situacao == TSituacaoNFCe::TSituacao::Autorizada) {
            recuperada = GravarAutorizada(AVenda, nfe.NotasFiscais().Items(0), arquivo);
            return;
        }
        if (resposta.Situacao == TSituacaoNFCe::TSituacao::Denegada) {
            if (!Denegar(AVenda, resposta, consulta.ProtocoloDenegacao))
                FAvisos << QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2): a denegação foi registrada na venda.")
                               .arg(seisDigitos(AVenda.NUMERO_NOTAFISCAL), TSituacaoNFCe::Texto(resposta));
            return;
        }
        // An off-line document the authority does not hold: its on-line attempt, made first under
        // the same number (its key differs in the emission form only), may be what it holds.
        if (resposta.Situacao == TSituacaoNFCe::TSituacao::Desconhecida
            && !TSituacaoNFCe::ChaveGemea(chave).isEmpty() && TSituacaoNFCe::ChaveGemea(chave) != chave) {
            const TMotorNFCe motor(nfe);
            const TConversaSefaz::TConsultaGemea outra =
                TConversaSefaz::ConsultarGemea(nfe, chave, arquivo, [](TFisNFe& ANFe) { TMotorNFCe::Aplicar(ANFe); });
            if (const std::optional<TPreparo> adotada = AdotarGemea(AVenda, outra)) {
                // Its PDF only beside the on-line document's file on this computer.
                recuperada = *adotada == TPreparo::Adotada && outra.Gemea.ComDocumento;
                return;
            }
        }
        // A document an older version sent and never heard back about, which the authority does
        // not hold: never received. Recorded alone as the off-line NFC-e waiting to be sent.
        if (resposta.Situacao == TSituacaoNFCe::TSituacao::Desconhecida && situacao.Consultavel
            && !TConversaSefaz::NomeiaGemea(resposta, chave)) {
            VoltarATransmitir(AVenda, leitura.STATUS, resposta);
            return;
        }
        // The authority names the key it holds for this number: only the sale's own on-line twin,
        // whose file is beside this one, is taken.
        if (TConversaSefaz::NomeiaGemea(resposta, chave)) {
            const TAdocaoNFCe adocao = Adotar(AVenda, arquivo, chave);
            recuperada = adocao == TAdocaoNFCe::Autorizada;
            if (adocao != TAdocaoNFCe::Nenhuma)
                return;
        }
        FAvisos << QStringLiteral("Status:\r") + TSituacaoNFCe::Texto(resposta).replace(QStringLiteral(" - "), QStringLiteral("-"));
    });
    if (travada && !recuperada)
        EstornarSeDenegada(AVenda.CODIGO);
    if (!travada || !recuperada)
        return false;
    // Its PDF goes beside the nfeProc, once that is written (the key told writes both).
    if (!FArquivoNaoGravado)
        GerarDANFCeRecuperada(AVenda);
    return true;
}

void TOperacoesNFCe::VoltarATransmitir(const TVendaNFCe& AVenda, const QString& AStatus,
                                       const TSituacaoNFCe::TResposta& AResposta)
{
    TTransicaoVenda::TEscrita escrita;
    escrita.Operacao = TTransicaoVenda::TOperacao::Consulta;
    escrita.Colunas = {{QStringLiteral("STATUS"), texto(V::Status::CONTIGENCIA), {}},
                       {QStringLiteral("NFE_TRANSMITIDO"), texto(V::Transmitido::OFFLINE), {}},
                       {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("0"), {}},
                       {QStringLiteral("NFE_SITUACAOSEFAZ"), TSituacaoNFCe::Texto(AResposta).left(255), {}}};
    escrita.Condicao = QStringLiteral("STATUS = :VISTO");
    escrita.Parametros = {{QStringLiteral("VISTO"), AStatus}};
    Connection& conexao = ConexaoDoPrograma();
    bool gravada = false;
    QString falha;
    try {
        TransactionGuard guarda(conexao);
        gravada = TTransicaoVenda::Escrever(conexao, AVenda.CODIGO, escrita);
        guarda.commit();
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("NFC-e %1 não recebida pela SEFAZ").arg(AVenda.CODIGO));
        falha = TClassificacaoErro::Mensagem(e);
    }
    const QString numero = seisDigitos(AVenda.NUMERO_NOTAFISCAL);
    const QString tecla = FLista == TListaNFCe::Escritorio ? QStringLiteral("\"F5 | Transmitir\"")
                                                            : QStringLiteral("\"Reenviar NFCe\"");
    if (!gravada) {
        FAvisos << QStringLiteral("A SEFAZ não recebeu a NFC-e nº %1 (%2), mas isso não foi gravado na venda%3.\r\n"
                                  "\"F4 | Recuperar\" consulta a SEFAZ de novo e grava.")
                       .arg(numero, TSituacaoNFCe::Texto(AResposta),
                            falha.isEmpty() ? QStringLiteral(" (ela mudou de situação em outra tela)")
                                            : QStringLiteral(": ") + falha);
        return;
    }
    FAvisos << QStringLiteral("A SEFAZ não recebeu a NFC-e nº %1 (%2): ela volta a aguardar a transmissão, na aba "
                              "\"OFF Line\".\r\n%3 a envia.")
                   .arg(numero, TSituacaoNFCe::Texto(AResposta), tecla);
}

namespace {

// The engine's DANFE of before is put back when the scope ends, also after a failure.
struct TDevolverDANFE
{
    TFisNFe& n;
    TFisDFeDANFeReport* anterior;
    ~TDevolverDANFE() { n.setDANFE(anterior); }
};

} // namespace

void TOperacoesNFCe::GerarDANFCeRecuperada(const TVendaNFCe& AVenda)
{
    Query q(ConexaoDoPrograma(), QStringLiteral("SELECT EMISSAO, IBPT_TRIB_FEDERAL, IBPT_TRIB_IMPORTACAO, "
                                                "IBPT_TRIB_ESTADUAL, IBPT_TRIB_MUNICIPAL FROM VIEW_VENDAS "
                                                "WHERE CODIGO = :VENDA"));
    q.param(QStringLiteral("VENDA")).setInteger(AVenda.CODIGO);
    q.open();
    if (q.eof())
        return;
    TFisNFe& nfe = FDm.FisNFe1();
    TFisNFeDANFCEFR& danfce = FDm.FisNFeDANFCeFortes1();
    // This sale's taxes and folder are not left on the printer for the next printout.
    struct TDevolverOpcoes
    {
        TFisNFeDANFCEFR& d;
        TOpcoesDANFCe opcoes;
        QString pasta;
        ~TDevolverOpcoes()
        {
            d.Opcoes = opcoes;
            d.setPathPDF(pasta);
        }
    } opcoes{danfce, danfce.Opcoes, danfce.PathPDF()};
    TDevolverDANFE devolver{nfe, nfe.DANFE()};
    nfe.setDANFE(&danfce);
    danfce.Opcoes.ProtocoloNFe = nfe.NotasFiscais().Items(0).NFe().procNFe.nProt;
    danfce.Opcoes.ImprimirTributos = true;
    danfce.Opcoes.vTribFed =
        q.field(QStringLiteral("IBPT_TRIB_FEDERAL")).asCurrency() + q.field(QStringLiteral("IBPT_TRIB_IMPORTACAO")).asCurrency();
    danfce.Opcoes.vTribEst = q.field(QStringLiteral("IBPT_TRIB_ESTADUAL")).asCurrency();
    danfce.Opcoes.vTribMun = q.field(QStringLiteral("IBPT_TRIB_MUNICIPAL")).asCurrency();
    const QString cnpj = soDigitos(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().CNPJ : QString());
    danfce.setPathPDF(
        nfe.Configuracoes().Arquivos().GetPathNFe(q.field(QStringLiteral("EMISSAO")).asDateTime(), cnpj, QString(), 65));
    danfce.ImprimirDANFEPDF();
}

void TOperacoesNFCe::ReimprimirNFCe(const TVendaNFCe& AVenda, bool ACancelado)
{
    // The document's state as stored now decides, whichever list or tab it is printed from
    // (TDocumentoFiscal): a denied or never authorised document is not printed, a cancelled one
    // only with the cancelled layout.
    const TDocumentoFiscal::TLeitura documento = TDocumentoFiscal::Ler(ConexaoDoPrograma(), AVenda.CODIGO);
    if (const QString motivo = TDocumentoFiscal::MotivoSemDocumento(documento); !motivo.isEmpty()) {
        TSistemaMensagens::Avisar(motivo, TituloDocumento);
        return;
    }
    ACancelado = TDocumentoFiscal::Estado(documento) == TDocumentoFiscal::TEstado::Cancelado;
    if (!VerificarArquivoXML(AVenda))
        return;
    TFisNFe& nfe = FDm.FisNFe1();
    TFisNFeDANFCEFR& danfce = FDm.FisNFeDANFCeFortes1();
    TDevolverDANFE devolver{nfe, nfe.DANFE()};
    nfe.setDANFE(&danfce);
    nfe.NotasFiscais().Clear();
    nfe.NotasFiscais().LoadFromFile(AVenda.NFE_ARQUIVO.trimmed());
    PrepararDANFCe(AVenda);
    if (ACancelado)
        nfe.NotasFiscais().ImprimirCancelado();
    else
        nfe.NotasFiscais().Imprimir();
}

void TOperacoesNFCe::EnviarEmailNFCe(const TVendaNFCe& AVenda)
{
    if (!VerificarArquivoXML(AVenda))
        return;
    // The DANFCe F7 prints, with the cancelled layout and event of a cancelled one.
    TFisNFe& nfe = FDm.FisNFe1();
    TDevolverDANFE devolver{nfe, nfe.DANFE()};
    nfe.setDANFE(&FDm.FisNFeDANFCeFortes1());
    PrepararDANFCe(AVenda);
    EmailDocumentoFiscal::Enviar(ConexaoDoPrograma(), AVenda.CODIGO, FDm.FisNFe1(), FDm.FisNFeDANFCeFortes1(),
                                 QStringLiteral("F7 | Email"));
}

void TOperacoesNFCe::PrepararDANFCe(const TVendaNFCe& AVenda)
{
    TFisNFe& nfe = FDm.FisNFe1();
    TFisNFeDANFCEFR& danfce = FDm.FisNFeDANFCeFortes1();
    danfce.Opcoes.ProtocoloNFe = AVenda.NFE_PROTOCOLOUSO;
    // The receipt reply names the row's receipt and key: the office always, the counter when
    // the reply has none.
    TNFeRetRecepcao& retorno = nfe.WebServices().Retorno();
    if (FLista == TListaNFCe::Escritorio || retorno.Recibo.isEmpty() || retorno.ChaveNFe.isEmpty()) {
        retorno.Recibo = AVenda.NFE_RECIBO;
        retorno.ChaveNFe = AVenda.NFE_CHAVEACESSO;
        // The reply now names this sale: the protocol with it is the sale's own, none for a
        // document issued off-line (its printout then shows the contingency notice).
        retorno.Protocolo = AVenda.NFE_PROTOCOLOUSO.trimmed();
    }
    // The office's printout takes the company's logo file when it exists.
    if (FLista == TListaNFCe::Escritorio)
        FDm.prcDANFELogo();
}
