#include "fiscal/emissao/TTransmissaoNFe.h"

#include <optional>

#include <QFileInfo>
#include <QRandomGenerator>

#include "core/caixa/TTravaCaixa.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TNumeracaoNFe.h"
#include "core/TSerieFiscal.h"
#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/VerificacaoInternet.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "fiscal/emissao/TEnvioNFeEmCurso.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "fiscal/nfce/TSituacaoNFCe.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRecepcao.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/money/TDateTime.h"
#include "platform/paths/DataRoot.h"

namespace V = VocabularioVenda;

namespace {

const QString TituloEspera = QStringLiteral("Enviando NF-e");

// The authority's codes of a document it will never authorise under that number.
bool Denegada(int cStat) { return TSituacaoNFCe::Denegacao(cStat); }

// The authority already holds the document sent (204) or one of that number (539).
bool Duplicidade(int cStat)
{
    return cStat == 204 || cStat == 539;
}

QString Texto(const Query& q, const char* coluna)
{
    return q.field(QLatin1String(coluna)).asString().trimmed();
}

// The cash-register history and the PIX history of a sale's posting.
QString HistoricoCaixa(int venda, const QString& tipoMovimento)
{
    return QStringLiteral("ORIGEM: NFE | CÓDIGO DA VENDA: ") + QString::number(venda)
           + QStringLiteral(" | TIPO DE MOVIMENTAÇÃO: ") + tipoMovimento;
}

QString HistoricoPix(int venda)
{
    return QStringLiteral("ORIGEM: NFE | CÓDIGO DA VENDA: ") + QString::number(venda)
           + QStringLiteral(" | RECEBIMENTO DE PIX");
}

// Movement type and species of a cash-register posting by payment kind; empty for the others.
struct TLancamentoCaixa
{
    QString TipoMovimento;
    QString Especie;
};

TLancamentoCaixa LancamentoDoTipo(const QString& tipo)
{
    if (tipo == u"FPDINHEIRO")
        return {QStringLiteral("A VISTA"), QStringLiteral("DINHEIRO")};
    if (tipo == u"FPCARTAODEBITO")
        return {QStringLiteral("CARTÃO DÉBITO"), QStringLiteral("C-DEBITO")};
    if (tipo == u"FPCARTAOCREDITO")
        return {QStringLiteral("CARTÃO CRÉDITO"), QStringLiteral("C-CREDITO")};
    if (tipo == u"FPCHEQUE")
        return {QStringLiteral("CHEQUE"), QStringLiteral("CHEQUE")};
    return {};
}

bool TipoCartao(const QString& tipo)
{
    return tipo == u"FPCARTAODEBITO" || tipo == u"FPCARTAOCREDITO";
}

QString NomeTerminal(const TdmConexao& conexao)
{
    if (SessaoEmpresa && SessaoEmpresa->TerminalSelecionado())
        return SessaoEmpresa->TerminalAtual().NOME;
    return conexao.NomeTerminal;
}

int Usuario()
{
    return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
}

const TDadosEmpresa& Empresa()
{
    if (!SessaoEmpresa)
        throw InvalidOperationError(QStringLiteral("Empresa não selecionada."));
    return SessaoEmpresa->DadosEmpresa();
}

// The row's key changed under this terminal's turn: nothing of this run is stored over it.
QString ChaveAlterada()
{
    return QStringLiteral("A chave de acesso da NF-e desta venda foi alterada em outro terminal durante a transmissão; "
                          "nada foi gravado sobre ela. Abra a venda de novo e confira a sua situação.");
}

} // namespace

TTransmissaoNFe::TTransmissaoNFe(TdmConexao& aConexao, TdmNFe& aModulo, int aVenda)
    : VerificarInternet(
          [] { return VerificacaoInternet::Conectado(QStringLiteral("NF-e: emissão em contingência ou envio adiado")); })
    , FConexao(aConexao)
    , FModulo(aModulo)
    , FinVenda(aVenda)
{
}

bool TTransmissaoNFe::lerVenda()
{
    Query q(FConexao.DBConexao,
            QStringLiteral("SELECT V.*, (SELECT COUNT(*) FROM VENDAS_ITENS I WHERE I.CODIGO = V.CODIGO) AS QTD_ITENS "
                           "FROM VENDAS V WHERE V.CODIGO = :CODIGO AND V.EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("CODIGO")).setInteger(FinVenda);
    q.param(QStringLiteral("EMPRESA")).setInteger(Empresa().EMPRESA);
    q.open();
    if (q.isEmpty())
        return false;
    TVendaTransmissao& v = FVenda;
    v.CODIGO = q.field(QStringLiteral("CODIGO")).asInteger();
    v.ID_CLIENTE = q.field(QStringLiteral("ID_CLIENTE")).asInteger();
    v.ID_PEDIDO = q.field(QStringLiteral("ID_PEDIDO")).asInteger();
    v.ID_CAIXA = q.field(QStringLiteral("ID_CAIXA")).asInteger();
    v.ID_FORMAPAGTO = q.field(QStringLiteral("ID_FORMAPAGTO")).asInteger();
    v.NUMERO_NOTAFISCAL = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
    v.ITENS = q.field(QStringLiteral("QTD_ITENS")).asInteger();
    v.TOTAL_NF = q.field(QStringLiteral("TOTAL_NF")).asCurrency();
    v.VLR_IS = q.hasField(QStringLiteral("VLR_IS")) ? q.field(QStringLiteral("VLR_IS")).asCurrency() : Currency();
    v.OPERACAO = Texto(q, "OPERACAO");
    v.FINALIDADE = Texto(q, "FINALIDADE");
    v.CHAVE_NFE_REFERENCIADA = Texto(q, "CHAVE_NFE_REFERENCIADA");
    v.CARTAO_TPBANDEIRA = Texto(q, "CARTAO_TPBANDEIRA");
    v.CARTAO_NUMERO_AUTORIZACAO = Texto(q, "CARTAO_NUMERO_AUTORIZACAO");
    v.STATUS = Texto(q, "STATUS");
    v.NFE_VALIDADO = Texto(q, "NFE_VALIDADO");
    v.NFE_SITUACAOCODIGO = Texto(q, "NFE_SITUACAOCODIGO");
    v.NFE_ARQUIVO = Texto(q, "NFE_ARQUIVO");
    v.NFE_CHAVEACESSO = Texto(q, "NFE_CHAVEACESSO");
    v.NFE_PROTOCOLOUSO = Texto(q, "NFE_PROTOCOLOUSO");
    return true;
}

TFimTransmissao TTransmissaoNFe::Executar()
{
    try {
        if (FinVenda <= 0 || !lerVenda())
            return TFimTransmissao::Nada;
        // No number is taken and nothing is sent while the company has no environment.
        if (TConfiguracaoFiscal::RecusarSemAmbiente(Empresa(), QStringLiteral("NF-e")))
            return TFimTransmissao::Falhou;
        const int codigo = FVenda.NFE_SITUACAOCODIGO.toInt();
        if (TFisNFe::CstatConfirmada(codigo) && FVenda.STATUS == QLatin1String(V::Status::FECHADO)) {
            TSistemaMensagens::Informar(QStringLiteral("Esta NF-e já foi autorizada e a venda está fechada."));
            return TFimTransmissao::Nada;
        }
        if (Denegada(codigo)) {
            TSistemaMensagens::Erro(QStringLiteral("NF-e denegada pela SEFAZ: o número não pode ser transmitido "
                                                   "novamente."));
            return TFimTransmissao::Falhou;
        }
        if (FVenda.FINALIDADE != QLatin1String(V::FinalidadeNormal) && FVenda.CHAVE_NFE_REFERENCIADA.isEmpty()) {
            TSistemaMensagens::MensagemPadrao(QStringLiteral("Informe a chave referenciada"), TTipoMensagem::tmInfo);
            return TFimTransmissao::ChaveReferenciada;
        }
        FContigencia = false;
        FRetransmissaoContingencia = FVenda.NFE_SITUACAOCODIGO == QLatin1String(V::SituacaoCodigo::ContingenciaNFe);
        const TFimTransmissao pagamento = conferirPagamento();
        if (pagamento != TFimTransmissao::Concluida)
            return pagamento;
        FinVenda = FVenda.CODIGO;
        if (!VerificarStatusNFe())
            return TFimTransmissao::Nada;
        RecarregarVenda(FinVenda);
        if (Gravar && !Gravar())
            return TFimTransmissao::Nada;
        if (!lerVenda())
            return TFimTransmissao::Nada;
        if (!TransmitirNFe())
            return TFimTransmissao::Falhou;
        return TFimTransmissao::Concluida;
    } catch (const std::exception& e) {
        fecharEspera();
        TSistemaMensagens::TratarErro(e, QStringLiteral("TransmitirNFe"));
        return TFimTransmissao::Falhou;
    }
}

TFimTransmissao TTransmissaoNFe::conferirPagamento()
{
    FTipoPagamento = TUtilitarios::GetTipoPagamento(FVenda.ID_FORMAPAGTO).trimmed().toUpper();
    if (FTipoPagamento == u"FPCREDITOLOJA" || FTipoPagamento == u"FBOLETO") {
        Query faturas(FConexao.DBConexao);
        TUtilitarios::GetFaturaNFe(faturas, Empresa().EMPRESA, FVenda.CODIGO);
        if (faturas.isEmpty()) {
            TSistemaMensagens::Atencao(QStringLiteral("Por favor, gere as parcelas do faturamento."),
                                       QStringLiteral("ATENÇÃO"));
            return TFimTransmissao::Parcelas;
        }
    } else if (!FRetransmissaoContingencia && !TFisNFe::CstatConfirmada(FVenda.NFE_SITUACAOCODIGO.toInt())) {
        // The cheque's instalments of the payment tab go: the cheque is posted to the register.
        // Only open ones of a draft: a settled one stops the transmission.
        const QString recusa = TParcelasNFe(FConexao.DBConexao).ExcluirAbertas(FVenda.CODIGO, false);
        if (!recusa.isEmpty()) {
            TSistemaMensagens::Atencao(recusa, QStringLiteral("ATENÇÃO"));
            return TFimTransmissao::Parcelas;
        }
    }

    if (!TipoCartao(FTipoPagamento)) {
        Query q(FConexao.DBConexao,
                QStringLiteral("UPDATE VENDAS SET CARTAO_TPINTEGRA = NULL, CARTAO_CNPJ = NULL, CARTAO_TPBANDEIRA = NULL, "
                               "CARTAO_NUMERO_AUTORIZACAO = NULL WHERE CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO")).setInteger(FVenda.CODIGO);
        q.execute();
    } else if (FVenda.CARTAO_TPBANDEIRA.toInt() <= 0 || FVenda.CARTAO_NUMERO_AUTORIZACAO.isEmpty()) {
        Query q(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET CARTAO_TPINTEGRA = '1' WHERE CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO")).setInteger(FVenda.CODIGO);
        q.execute();
        TSistemaMensagens::Atencao(QStringLiteral("Lançar dados do cartão"));
        return TFimTransmissao::DadosCartao;
    }
    return TFimTransmissao::Concluida;
}

bool TTransmissaoNFe::VerificarStatusNFe()
{
    // A document issued in contingency stays closed (and counted) until it is authorised.
    if (FVenda.STATUS != QLatin1String(V::Status::TRANSMITIDO) && !FRetransmissaoContingencia) {
        if (FVenda.NFE_VALIDADO != QLatin1String(V::Sim)
            && !TSistemaMensagens::Confirmar(QStringLiteral("TEM CERTEZA QUE DESEJA\rFinalizar Nota Fiscal e baixar "
                                                            "estoque?"),
                                             QStringLiteral("Confirmação")))
            return false;
        TUtilitarios::SQLUpdateVendaStatus(FinVenda, QLatin1String(V::Status::ABERTO));
    }
    return lerVenda();
}

void TTransmissaoNFe::RecarregarVenda(int aVenda)
{
    FinVenda = aVenda;
    if (!lerVenda())
        throw InvalidOperationError(QStringLiteral("Venda não encontrada!"));
    (void)GerarNumeroNFe();
}

int TTransmissaoNFe::GerarNumeroNFe()
{
    FModulo.SetCertificados();
    if (FVenda.NUMERO_NOTAFISCAL >= 1)
        return FVenda.NUMERO_NOTAFISCAL;
    // Another terminal numbering at the same moment holds the company row: Firebird 3 answers the
    // one that waited with a lock conflict once the other commits, and the whole step runs again.
    constexpr int Tentativas = 10;
    for (int tentativa = 1;; ++tentativa) {
        try {
            FVenda.NUMERO_NOTAFISCAL = numerar();
            return FVenda.NUMERO_NOTAFISCAL;
        } catch (const DbError& e) {
            if (!e.isLockConflict() || tentativa >= Tentativas)
                throw;
        }
        TFisDFe::Aguardar(static_cast<int>(QRandomGenerator::global()->bounded(20, 200)));
    }
}

int TTransmissaoNFe::numerar()
{
    TransactionGuard guarda(FConexao.DBConexao);
    // The sale row first: a second terminal transmitting the same sale waits here and then
    // finds the number given.
    Query venda(FConexao.DBConexao,
                QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :CODIGO WITH LOCK"));
    venda.param(QStringLiteral("CODIGO")).setInteger(FinVenda);
    venda.open();
    int numero = venda.field(0).asInteger();
    venda.close();
    if (numero < 1) {
        // The NF-e numbering's lock: the voiding of a range waits for this number to be on the sale.
        const TNumeracaoNFe::TSequencia sequencia = TNumeracaoNFe::Proximo(FConexao.DBConexao, Empresa().EMPRESA);
        numero = sequencia.Ultimo;
        if (numero < 1)
            throw InvalidOperationError(QStringLiteral("Empresa sem configuração de NF-e."));
        Checkpoint::reach(QStringLiteral("transmissaonfe.numero"));
        const QDateTime agora = Clock::now();
        // The number and the series it was taken in go to the sale together: the document is
        // built in that series whatever the settings say later.
        Query q(FConexao.DBConexao,
                QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = :NUMERO, SERIE = :SERIE, EMISSAO = :HOJE, "
                               "DATA_ENTRADASAIDA = :HOJE, HORA = :HORA WHERE CODIGO = :CODIGO"));
        q.param(QStringLiteral("NUMERO")).setInteger(numero);
        q.param(QStringLiteral("SERIE")).setString(TSerieFiscal::Texto(sequencia.Serie));
        q.param(QStringLiteral("HOJE")).setDate(TDateTime::fromDate(agora.date()));
        q.param(QStringLiteral("HORA")).setTime(TDateTime::fromTime(agora.time()));
        q.param(QStringLiteral("CODIGO")).setInteger(FinVenda);
        q.execute();
    }
    guarda.commit();
    return numero;
}

bool TTransmissaoNFe::TransmitirNFe()
{
    // One terminal at a time asks about, builds and sends this sale's document. The sale is read
    // again once the turn is this terminal's: the one before may have finished it.
    std::optional<TEnvioNFeEmCurso> vez;
    vez.emplace(FConexao.DBConexao, FinVenda, NomeTerminal(FConexao));
    if (!lerVenda())
        throw InvalidOperationError(QStringLiteral("Venda não encontrada!"));
    if (const int codigo = FVenda.NFE_SITUACAOCODIGO.toInt();
        (TFisNFe::CstatConfirmada(codigo) && FVenda.STATUS == QLatin1String(V::Status::FECHADO)) || Denegada(codigo)) {
        fecharEspera();
        TSistemaMensagens::Informar(QStringLiteral("A NF-e desta venda já foi concluída em outro terminal (situação %1).")
                                        .arg(FVenda.NFE_SITUACAOCODIGO));
        return false;
    }
    FRetransmissaoContingencia = FVenda.NFE_SITUACAOCODIGO == QLatin1String(V::SituacaoCodigo::ContingenciaNFe);
    FChaveEscrita = FVenda.NFE_CHAVEACESSO;
    FSemArquivo = false;

    TFisNFe& fis = FModulo.FisNFe1();
    bool autorizadaAntes = TFisNFe::CstatConfirmada(FVenda.NFE_SITUACAOCODIGO.toInt());
    if (autorizadaAntes) {
        // Authorised and stored, not yet closed: a run of an earlier version stopped after the
        // write-back; what is missing is posted now.
        fis.NotasFiscais().Clear();
        if (QFileInfo(FVenda.NFE_ARQUIVO).isFile())
            (void)fis.NotasFiscais().LoadFromFile(FVenda.NFE_ARQUIVO);
    } else if (FRetransmissaoContingencia) {
        fis.NotasFiscais().Clear();
        if (!QFileInfo(FVenda.NFE_ARQUIVO).isFile() || !fis.NotasFiscais().LoadFromFile(FVenda.NFE_ARQUIVO)) {
            TSistemaMensagens::Erro(QStringLiteral("Arquivo XML da NF-e em contingência não encontrado: ")
                                    + FVenda.NFE_ARQUIVO);
            return false;
        }
        if (!VerificarInternet()) {
            TSistemaMensagens::Atencao(QStringLiteral("Sem conexão com a internet: a NF-e continua em contingência."));
            return false;
        }
        if (!enviarDocumento())
            return false;
    } else {
        switch (adotarDocumentoAnterior()) {
        case TAdocao::Parar:
            fecharEspera();
            return false;
        case TAdocao::AdotadaSemArquivo:
            FSemArquivo = true;
            break;
        case TAdocao::Adotada:
            break;
        case TAdocao::Construir:
            if (!construirDocumento())
                return false;
            FContigencia = !VerificarInternet();
            if (FContigencia) {
                // Issued off-line: the document again with the contingency form, signed and checked
                // again before it is stored; nothing is sent.
                NotaFiscal& nota = fis.NotasFiscais().Items(0);
                TIde& ide = nota.NFe().Ide;
                ide.tpEmis = TFisTipoEmissao::teContingencia;
                ide.dhCont = AgoraNoFusoHorario(fis.Configuracoes().WebServices().TimeZoneConf(), Empresa().END_UF);
                ide.xJust = QStringLiteral("ERRO ACESSO WEBSERVICE");
                (void)nota.GerarXML();
                fis.NotasFiscais().Assinar();
                fis.NotasFiscais().Validar();
            } else if (!enviarDocumento()) {
                return false;
            }
            break;
        }
    }

    try {
        if (autorizadaAntes) {
            lancarEFechar();
        } else {
            TFisDFe::Aguardar(500);
            SalvarXMLNFe();
            Checkpoint::reach(QStringLiteral("transmissaonfe.gravado"));
        }
        vez.reset();
        if (FSemArquivo)
            avisarSemArquivo();
        else
            efeitosColaterais();
    } catch (const std::exception&) {
        fecharEspera();
        throw;
    }
    fecharEspera();
    return true;
}

TTransmissaoNFe::TAdocao TTransmissaoNFe::adotarDocumentoAnterior()
{
    if (FVenda.NFE_CHAVEACESSO.isEmpty() || !FVenda.NFE_PROTOCOLOUSO.isEmpty())
        return TAdocao::Construir;
    TFisNFe& fis = FModulo.FisNFe1();
    fis.NotasFiscais().Clear();
    // The document written ahead, when this computer has it and it carries the row's key; else
    // the key alone is asked about.
    if (QFileInfo(FVenda.NFE_ARQUIVO).isFile()
        && (!fis.NotasFiscais().LoadFromFile(FVenda.NFE_ARQUIVO) || fis.NotasFiscais().Count() == 0
            || fis.NotasFiscais().Items(0).NumID() != FVenda.NFE_CHAVEACESSO))
        fis.NotasFiscais().Clear();
    const bool comArquivo = fis.NotasFiscais().Count() > 0;
    const TSituacaoNFCe::TResposta r = TSituacaoNFCe::Consultar(fis, FVenda.NFE_CHAVEACESSO);
    using S = TSituacaoNFCe::TSituacao;
    switch (r.Situacao) {
    case S::Autorizada:
        if (!comArquivo)
            return TAdocao::AdotadaSemArquivo;
        avisarSeDiferente(fis.NotasFiscais().Items(0));
        return TAdocao::Adotada;
    case S::Denegada:
        gravarDenegacao(r.cStat, r.xMotivo, fis.WebServices().Consulta().Protocolo);
        TSistemaMensagens::Erro(QStringLiteral("NF-e denegada pela SEFAZ: ") + TSituacaoNFCe::Texto(r));
        return TAdocao::Parar;
    case S::Desconhecida:
        fis.NotasFiscais().Clear();
        return TAdocao::Construir;
    case S::SemResposta:
    case S::Indefinida:
        break;
    }
    fis.NotasFiscais().Clear();
    TSistemaMensagens::Atencao(
        QStringLiteral("A NF-e %1 já foi enviada antes (chave %2) e a SEFAZ não confirmou a sua situação: %3.\r\n"
                       "Nada foi gerado nem enviado e a venda continua como estava; tente transmitir de novo mais "
                       "tarde.")
            .arg(FVenda.NUMERO_NOTAFISCAL)
            .arg(FVenda.NFE_CHAVEACESSO, TSituacaoNFCe::Texto(r).isEmpty() ? QStringLiteral("sem resposta")
                                                                           : TSituacaoNFCe::Texto(r)),
        QStringLiteral("Situação da NF-e"));
    return TAdocao::Parar;
}

void TTransmissaoNFe::avisarSemArquivo()
{
    TSistemaMensagens::Atencao(
        QStringLiteral("A NF-e %1 já estava autorizada pela SEFAZ (chave %2, protocolo %3) e a venda foi concluída "
                       "com ela. O arquivo XML da nota está no computador que a transmitiu: imprima-a e envie-a "
                       "por e-mail de lá.")
            .arg(FVenda.NUMERO_NOTAFISCAL)
            .arg(FVenda.NFE_CHAVEACESSO, FVenda.NFE_PROTOCOLOUSO),
        QStringLiteral("NF-e já autorizada"));
}

void TTransmissaoNFe::avisarSeDiferente(NotaFiscal& nota)
{
    const TNFe& nfe = nota.NFe();
    const bool iguais = nfe.Total.ICMSTot.vNF + FVenda.VLR_IS == FVenda.TOTAL_NF && nfe.Det.Count() == FVenda.ITENS;
    if (iguais)
        return;
    TSistemaMensagens::Atencao(
        QStringLiteral("A NF-e %1 já estava autorizada pela SEFAZ (chave %2) com os valores de antes da última alteração "
                       "da venda: total autorizado R$ %3, %4 item(ns). A venda foi concluída com a nota autorizada; "
                       "confira-a e, se preciso, emita uma nota complementar ou cancele a NF-e.")
            .arg(nfe.Ide.nNF)
            .arg(nota.NumID(), (nfe.Total.ICMSTot.vNF + FVenda.VLR_IS).toText(2))
            .arg(nfe.Det.Count()),
        QStringLiteral("NF-e já autorizada"));
}

bool TTransmissaoNFe::construirDocumento()
{
    TFisNFe& fis = FModulo.FisNFe1();
    try {
        FModulo.GerarNFe(FVenda.CODIGO, FVenda.OPERACAO);
    } catch (const EGeracaoAbortada&) {
        return false;
    } catch (const std::exception& e) {
        // Already shown by the builder.
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("TransmitirNFe"));
        return false;
    }
    // The number's key written ahead, which the authority said it does not hold: built again
    // under the same numeric code, so that the number keeps one key.
    if (FChaveEscrita.size() == 44 && FChaveEscrita.mid(25, 9).toInt() == FVenda.NUMERO_NOTAFISCAL) {
        NotaFiscal& nota = fis.NotasFiscais().Items(0);
        nota.NFe().Ide.cNF = FChaveEscrita.mid(35, 8).toInt();
        (void)nota.GerarXML();
    }
    fis.NotasFiscais().Assinar();
    fis.NotasFiscais().Validar();
    QString erros;
    if (!fis.NotasFiscais().ValidarRegrasdeNegocios(erros)) {
        TSistemaMensagens::Erro(erros.trimmed());
        return false;
    }
    return true;
}

void TTransmissaoNFe::escreverAntecipado(NotaFiscal& nota)
{
    (void)nota.GravarXML();
    TransactionGuard guarda(FConexao.DBConexao);
    // Only over the key the row held when this terminal took its turn.
    Query q(FConexao.DBConexao,
            QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO, NFE_CHAVEACESSO = :CHAVE WHERE CODIGO = :CODIGO "
                           "AND TRIM(COALESCE(NFE_CHAVEACESSO, '')) = :ANTERIOR"));
    q.param(QStringLiteral("ARQUIVO")).setString(nota.NomeArq());
    q.param(QStringLiteral("CHAVE")).setString(nota.NumID());
    q.param(QStringLiteral("CODIGO")).setInteger(FVenda.CODIGO);
    q.param(QStringLiteral("ANTERIOR")).setString(FChaveEscrita);
    q.execute();
    if (q.rowsAffected() != 1)
        throw InvalidOperationError(ChaveAlterada());
    guarda.commit();
    FVenda.NFE_ARQUIVO = nota.NomeArq();
    FVenda.NFE_CHAVEACESSO = nota.NumID();
    FChaveEscrita = nota.NumID();
    Checkpoint::reach(QStringLiteral("transmissaonfe.enviar"));
}

bool TTransmissaoNFe::enviarDocumento()
{
    TFisNFe& fis = FModulo.FisNFe1();
    NotaFiscal& nota = fis.NotasFiscais().Items(0);
    if (!FRetransmissaoContingencia)
        escreverAntecipado(nota);
    try {
        (void)fis.Enviar(TUtilitarios::GerarLoteNFe(), false, true, false);
    } catch (const std::exception& e) {
        const int cStat = fis.WebServices().Enviar().cStat;
        if (Duplicidade(cStat)) {
            (void)fis.Consultar();
            if (nota.Confirmada())
                return true;
        }
        fecharEspera();
        if (Denegada(cStat))
            gravarDenegacao(cStat, QString::fromUtf8(e.what()));
        TSistemaMensagens::Erro(QString::fromUtf8(e.what()));
        return false;
    }
    Checkpoint::reach(QStringLiteral("transmissaonfe.autorizada"));
    return true;
}

void TTransmissaoNFe::gravarDenegacao(int cStat, const QString& xMotivo, const QString& AProtocolo)
{
    // The marks every denial leaves, the lists' and the counter's: out of the sales in force, its
    // order open again, its own stock exits returned, no payment in force; over the state read.
    TResolucaoVendaNFCe::Denegar(FConexao.DBConexao, FVenda.CODIGO, FVenda.STATUS,
                                 {TSituacaoNFCe::TSituacao::Denegada, cStat, xMotivo}, AProtocolo,
                                 QString::fromUtf8(V::TipoNF::NFE));
    FVenda.STATUS = QString::fromUtf8(V::Status::DENEGADO);
    FVenda.NFE_SITUACAOCODIGO = QString::number(cStat);
}

void TTransmissaoNFe::SalvarXMLNFe()
{
    TFisNFe& fis = FModulo.FisNFe1();
    if (!FSemArquivo) {
        NotaFiscal& nota = fis.NotasFiscais().Items(0);
        if (nota.NomeArq().isEmpty())
            (void)nota.GravarXML();
        else
            (void)nota.GravarXML(nota.NomeArq());
    }
    TransactionGuard guarda(FConexao.DBConexao);
    GravarRetornoNFe();
    Checkpoint::reach(QStringLiteral("transmissaonfe.retorno"));
    lancarEFechar();
    // Once closed the NF-e is a sale in force, and the customer's last sale counts it.
    TUtilitarios::prcRegistrarUltimaVenda(FVenda.ID_CLIENTE, QStringLiteral("NFE"));
    guarda.commit();
}

void TTransmissaoNFe::GravarRetornoNFe()
{
    TFisNFe& fis = FModulo.FisNFe1();
    // The document's answer; for a document adopted by its key alone, the situation query's.
    TProcNFe proc;
    QString arquivo = FVenda.NFE_ARQUIVO;
    QString chave = FChaveEscrita;
    bool confirmada = true;
    if (FSemArquivo) {
        const TNFeConsulta& c = fis.WebServices().Consulta();
        proc.cStat = c.cStat;
        proc.nProt = c.Protocolo;
        proc.xMotivo = c.XMotivo;
    } else {
        NotaFiscal& nota = fis.NotasFiscais().Items(0);
        proc = nota.NFe().procNFe;
        confirmada = nota.Confirmada();
        arquivo = nota.NomeArq();
        chave = proc.chNFe.isEmpty() ? nota.NumID() : proc.chNFe;
    }
    QString status = FVenda.STATUS;
    if (confirmada)
        status = QLatin1String(V::Status::TRANSMITIDO);
    if (FContigencia)
        status = QLatin1String(V::Status::CONTIGENCIA);
    // In contingency there is no answer: the list's contingency code, so that it can be sent later.
    const QString codigo = FContigencia ? QString::fromLatin1(V::SituacaoCodigo::ContingenciaNFe)
                                        : QString::number(proc.cStat);
    Query q(FConexao.DBConexao,
            QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO, NFE_CHAVEACESSO = :CHAVE, NFE_VALIDADO = 'SIM', "
                           "NFE_ASSINADO = 'SIM', NFE_RECIBO = :PROTOCOLO, NFE_SITUACAOSEFAZ = :MOTIVO, "
                           "NFE_SITUACAOCODIGO = :SITUACAO, NFE_CERTIFICADO = :CERTIFICADO, "
                           "NFE_PROTOCOLOUSO = :PROTOCOLO, NFE_TRANSMITIDO = :TRANSMITIDO, STATUS = :STATUS "
                           "WHERE CODIGO = :CODIGO AND TRIM(COALESCE(NFE_CHAVEACESSO, '')) IN (:ANTERIOR, :CHAVE)"));
    q.param(QStringLiteral("ARQUIVO")).setString(arquivo);
    q.param(QStringLiteral("CHAVE")).setString(chave);
    q.param(QStringLiteral("PROTOCOLO")).setString(proc.nProt);
    q.param(QStringLiteral("MOTIVO")).setString(proc.xMotivo.left(255));
    q.param(QStringLiteral("SITUACAO")).setString(codigo);
    q.param(QStringLiteral("CERTIFICADO")).setString(fis.Configuracoes().Certificados().NumeroSerie());
    q.param(QStringLiteral("TRANSMITIDO")).setString(QLatin1String(confirmada ? V::Transmitido::SIM : V::Transmitido::NAO));
    q.param(QStringLiteral("STATUS")).setString(status);
    q.param(QStringLiteral("CODIGO")).setInteger(FVenda.CODIGO);
    q.param(QStringLiteral("ANTERIOR")).setString(FChaveEscrita);
    q.execute();
    if (q.rowsAffected() != 1)
        throw InvalidOperationError(ChaveAlterada());
    FVenda.STATUS = status;
    FVenda.NFE_SITUACAOCODIGO = codigo;
    FVenda.NFE_ARQUIVO = arquivo;
    FVenda.NFE_CHAVEACESSO = chave;
    FVenda.NFE_PROTOCOLOUSO = proc.nProt;
}

void TTransmissaoNFe::efeitosColaterais()
{
    // E-mail and printing cannot undo an issued document: each failure is shown and logged, and
    // the postings still run.
    TFisNFe& fis = FModulo.FisNFe1();
    const auto proteger = [](const QString& contexto, const std::function<void()>& passo) {
        try {
            passo();
        } catch (const std::exception& e) {
            TSistemaMensagens::MsgEsperar(TituloEspera, QString(), false);
            TSistemaMensagens::TratarErro(e, contexto);
        }
    };
    proteger(QStringLiteral("EnviarEmailNFContador"),
             [&] { TUtilitarios::EnviarEmailNFContador(FVenda.CODIGO, fis, false); });
    proteger(QStringLiteral("EnviarEmailNF"), [&] { TUtilitarios::EnviarEmailNF(FVenda.CODIGO, fis, true); });
    proteger(QStringLiteral("ImprimirDANFE"), [&] {
        if (fis.NotasFiscais().Count() == 0 && QFileInfo(FVenda.NFE_ARQUIVO).isFile())
            (void)fis.NotasFiscais().LoadFromFile(FVenda.NFE_ARQUIVO);
        // The PDF DANFE writes beside the other printouts, not in the working folder.
        if (TFisDFeDANFeReport* danfe = fis.DANFE(); danfe && danfe->PathPDF().trimmed().isEmpty())
            danfe->setPathPDF(DataRoot::path(QStringLiteral("NFE/PDF")));
        fis.NotasFiscais().Imprimir();
    });
}

bool TTransmissaoNFe::jaLancada() const
{
    Query q(FConexao.DBConexao,
            QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :CODIGO AND HISTORICO "
                           "STARTING WITH :CAIXA) + (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE HISTORICO = "
                           ":PIX) FROM RDB$DATABASE"));
    q.param(QStringLiteral("CODIGO")).setInteger(FVenda.CODIGO);
    q.param(QStringLiteral("CAIXA")).setString(HistoricoCaixa(FVenda.CODIGO, QString()));
    q.param(QStringLiteral("PIX")).setString(HistoricoPix(FVenda.CODIGO));
    q.open();
    return q.field(0).asInteger() > 0;
}

void TTransmissaoNFe::LancarCaixaNFe()
{
    if (FVenda.ID_FORMAPAGTO <= 0 || jaLancada())
        return;
    const TDadosEmpresa& empresa = Empresa();
    const TDateTime hoje = TDateTime::fromDate(Clock::today());
    const QString terminal = NomeTerminal(FConexao);
    if (FTipoPagamento == u"FPINSTANTANEO") {
        TUtilitarios::SQLInserirValorBanco(hoje, Currency(), FVenda.TOTAL_NF, QStringLiteral("SIM"),
                                           empresa.PLA_CONTAS_VENDASPADRAO, QStringLiteral("CREDITO"),
                                           HistoricoPix(FVenda.CODIGO), QString::number(FVenda.NUMERO_NOTAFISCAL),
                                           terminal, empresa.PIX_IDBANCO, Usuario(), FVenda.CODIGO);
        return;
    }
    const TLancamentoCaixa l = LancamentoDoTipo(FTipoPagamento);
    if (l.TipoMovimento.isEmpty())
        return;
    // The register the draft named may have closed and been counted since: the payment goes to
    // the user's register open now, locked until the commit, as the counter's does; none, none.
    const int caixa = TTravaCaixa::TravarAbertoDoUsuario(FConexao.DBConexao, nullptr, empresa.EMPRESA, Usuario(),
                                                         terminal, FVenda.ID_CAIXA);
    if (caixa <= 0)
        throw TCaixaFechado(TTravaCaixa::TextoFechado(FVenda.ID_CAIXA));
    if (caixa != FVenda.ID_CAIXA) {
        Query mover(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :CAIXA WHERE CODIGO = :CODIGO"));
        mover.param(QStringLiteral("CAIXA")).setInteger(caixa);
        mover.param(QStringLiteral("CODIGO")).setInteger(FVenda.CODIGO);
        mover.execute();
        FVenda.ID_CAIXA = caixa;
    }
    TUtilitarios::SQLInserirControleCaixa(FVenda.CODIGO, FVenda.NUMERO_NOTAFISCAL, FVenda.ID_CLIENTE, terminal,
                                          Usuario(), hoje, Currency(), FVenda.TOTAL_NF, QStringLiteral("NFE"), l.Especie,
                                          QStringLiteral("SIM"), empresa.PLA_CONTAS_VENDASPADRAO, l.TipoMovimento,
                                          QStringLiteral("CREDITO"), HistoricoCaixa(FVenda.CODIGO, l.TipoMovimento),
                                          FVenda.CARTAO_TPBANDEIRA.toInt(), FVenda.ID_CAIXA, FVenda.ID_FORMAPAGTO);
}

void TTransmissaoNFe::lancarEFechar()
{
    // The order billed, the payment posted and the sale closed: all or nothing, in the transaction
    // of the outcome when there is one. The sale's row is locked first, so that what was posted
    // is read once per sale: a resend posts what is missing and never posts twice.
    TransactionGuard guarda(FConexao.DBConexao);
    Query trava(FConexao.DBConexao, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE CODIGO = :CODIGO WITH LOCK"));
    trava.param(QStringLiteral("CODIGO")).setInteger(FVenda.CODIGO);
    trava.open();
    trava.close();
    if (FVenda.ID_PEDIDO > 0)
        TUtilitarios::SQLUpdatePedidoStatus(FVenda.ID_PEDIDO, QStringLiteral("FATURADO"), QStringLiteral("ABERTO"));
    LancarCaixaNFe();
    Checkpoint::reach(QStringLiteral("transmissaonfe.caixa"));
    Query q(FConexao.DBConexao, QStringLiteral("EXECUTE PROCEDURE SPNFE_PROCESSAR(:NEMPRESA, :NVENDA, :ACAO)"));
    q.param(QStringLiteral("NEMPRESA")).setInteger(Empresa().EMPRESA);
    q.param(QStringLiteral("NVENDA")).setInteger(FinVenda);
    q.param(QStringLiteral("ACAO")).setString(QLatin1String(V::AcaoProcessar::FECHAR));
    q.execute();
    guarda.commit();
}

void TTransmissaoNFe::fecharEspera()
{
    try {
        TSistemaMensagens::MsgEsperar(TituloEspera, QString(), false);
    } catch (const std::exception&) {
        FailureLog::reportCurrent(QStringLiteral("TTransmissaoNFe::fecharEspera"));
    }
}
