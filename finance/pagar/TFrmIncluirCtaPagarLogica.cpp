#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"

#include <optional>

#include "core/TSistemaMensagens.h"
#include "finance/baixa/TBaixaTitulo.h"
#include "finance/baixa/TCamposTitulo.h"
#include "finance/baixa/TTravaTitulo.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"
#include "platform/ui/MessagePresenter.h"

namespace {

void caixa(const QString& ATexto)
{
    MessagePresenter::current().showStandardBox(StandardBox::Information, QString(), ATexto, StandardButtons::Ok);
}

} // namespace

TFrmIncluirCtaPagarLogica::TFrmIncluirCtaPagarLogica(Connection& AConexao, int AEmpresa)
    : FConexao(AConexao), FEmpresa(AEmpresa)
{
}

void TFrmIncluirCtaPagarLogica::Novo()
{
    FCodigo = 0;
    FDaCompra = false;
    DATA = Clock::today();
    VENCIMENTO = DATA.addDays(30);
    QUITADO = QStringLiteral("NAO");
    PROTESTOSTATUS = QStringLiteral("NAO");
    EMPRESA = FEmpresa;
    TIPO = QStringLiteral("PAGAR");
    FORNECEDOR = IdFornecedor > 0 ? QString::number(IdFornecedor) : QString();
    ID_PLANO_CONTA.clear();
    NOTAFISCAL.clear();
    DOCUMENTO.clear();
    NOSSONUMERO.clear();
    VALOR.clear();
    HISTORICO.clear();
    OBSERVACAO.clear();
}

bool TFrmIncluirCtaPagarLogica::Editar(int ACodigo)
{
    Query q(FConexao, QStringLiteral("SELECT DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, NOSSONUMERO, VALOR, FORNECEDOR,\n"
                                     "  ID_PLANO_CONTA, HISTORICO, OBSERVACAO, QUITADO, PROTESTOSTATUS, EMPRESA, TIPO,\n"
                                     "  IIF(COALESCE(IDCOMPRA, 0) > 0 AND TRIM(COALESCE(ORIGEM, '')) <> 'FRETE', 1, 0) AS DA_COMPRA\n"
                                     "FROM FIN_CTAPAGAR WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    q.open();
    if (q.eof())
        return false;
    FCodigo = ACodigo;
    DATA = DataDoCampo(q.field(QStringLiteral("DATA")));
    VENCIMENTO = DataDoCampo(q.field(QStringLiteral("VENCIMENTO")));
    NOTAFISCAL = q.field(QStringLiteral("NOTAFISCAL")).asString();
    DOCUMENTO = q.field(QStringLiteral("DOCUMENTO")).asString();
    NOSSONUMERO = q.field(QStringLiteral("NOSSONUMERO")).asString();
    VALOR = q.field(QStringLiteral("VALOR")).isNull() ? QString()
                                                       : q.field(QStringLiteral("VALOR")).asCurrency().toText(2, false);
    FORNECEDOR = q.field(QStringLiteral("FORNECEDOR")).asString();
    ID_PLANO_CONTA = q.field(QStringLiteral("ID_PLANO_CONTA")).asString();
    HISTORICO = q.field(QStringLiteral("HISTORICO")).asString();
    OBSERVACAO = q.field(QStringLiteral("OBSERVACAO")).asString();
    QUITADO = q.field(QStringLiteral("QUITADO")).asString();
    PROTESTOSTATUS = q.field(QStringLiteral("PROTESTOSTATUS")).asString();
    EMPRESA = q.field(QStringLiteral("EMPRESA")).asInteger();
    TIPO = q.field(QStringLiteral("TIPO")).asString();
    FDaCompra = q.field(QStringLiteral("DA_COMPRA")).asInteger() == 1;
    const QString motivo = TTravaTitulo::MotivoFechado(QUITADO);
    if (!motivo.isEmpty()) {
        FCodigo = 0;
        TSistemaMensagens::Informar(motivo);
        return false;
    }
    return true;
}

QString TFrmIncluirCtaPagarLogica::NomeFornecedor(int ACodigo) const
{
    Query q(FConexao, QStringLiteral("SELECT NOME FROM CAD_FORNECEDOR WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

TConfigPesquisa TFrmIncluirCtaPagarLogica::PesquisaPessoaAtiva(const QString& tabela)
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT CODIGO, NOME, NOME_FANTASIA, CPF_CNPJ FROM ") + tabela;
    p.Filtro = QStringLiteral("COALESCE(ATIVO, 'SIM') <> 'NAO'");
    p.Ordem = QStringLiteral("NOME");
    p.Campos = {{QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem, true, QString(), 260},
                {QStringLiteral("NOME_FANTASIA"), QStringLiteral("Nome Fantasia"), TTipoBusca::tbContem, true, QString(), 220},
                {QStringLiteral("CODIGO"), QStringLiteral("Código")},
                {QStringLiteral("CPF_CNPJ"), QStringLiteral("CPF/CNPJ"), TTipoBusca::tbSomenteExibir}};
    p.CampoRetorno = QStringLiteral("CODIGO");
    return p;
}

TConfigPesquisa TFrmIncluirCtaPagarLogica::PesquisaFornecedor()
{
    return PesquisaPessoaAtiva(QStringLiteral("CAD_FORNECEDOR"));
}

TConfigPesquisa TFrmIncluirCtaPagarLogica::PesquisaPlanoContas()
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT CODIGO, CODIGO_PLANO, NOME FROM PLANO_CONTAS_DETALHES");
    p.Filtro = QStringLiteral("TRIM(TIPO) = 'ANALITICA' AND COALESCE(ATIVO, 'SIM') = 'SIM'");
    p.Ordem = QStringLiteral("CODIGO_PLANO");
    p.Campos = {{QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem, true, QString(), 260},
                {QStringLiteral("CODIGO_PLANO"), QStringLiteral("Classificação"), TTipoBusca::tbComecaCom},
                {QStringLiteral("CODIGO"), QStringLiteral("Código")}};
    p.CampoRetorno = QStringLiteral("CODIGO");
    return p;
}

const QString TFrmIncluirCtaPagarLogica::MensagemContaAnalitica = QStringLiteral(
    "Informe uma conta analítica do Plano de Contas (F8 pesquisa): sem ela o título não entra em nenhuma linha do "
    "DRE.");

bool TFrmIncluirCtaPagarLogica::ContaAnalitica(Connection& AConexao, const QString& ACodigo)
{
    bool ok = false;
    const int conta = ACodigo.trimmed().toInt(&ok);
    if (!ok || conta <= 0)
        return false;
    Query q(AConexao, QStringLiteral("SELECT 1 FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :CODIGO AND TRIM(TIPO) = 'ANALITICA'"));
    q.param(QStringLiteral("CODIGO")).setInteger(conta);
    q.open();
    return !q.eof();
}

TCampoEntradaPagar TFrmIncluirCtaPagarLogica::Salvar()
{
    if (DOCUMENTO.trimmed().isEmpty()) {
        caixa(QStringLiteral("É Obrigatorio o numero do Documento!"));
        return TCampoEntradaPagar::Documento;
    }
    const std::optional<Currency> valor = ValorDoTitulo(VALOR);
    if (!valor)
        return TCampoEntradaPagar::Valor;
    if ((!FDaCompra || !ID_PLANO_CONTA.trimmed().isEmpty()) && !ContaAnalitica(FConexao, ID_PLANO_CONTA)) {
        caixa(MensagemContaAnalitica);
        return TCampoEntradaPagar::PlanoConta;
    }
    try {
        gravar(*valor);
    } catch (const TErroBaixa& e) {
        TSistemaMensagens::Informar(e.mensagem());
        return TCampoEntradaPagar::Recusado;
    }
    return TCampoEntradaPagar::Nenhum;
}

void TFrmIncluirCtaPagarLogica::gravar(Currency AValor)
{
    TransactionGuard guarda(FConexao);
    Currency valor = AValor;
    if (!Inserindo()) {
        TTravaTitulo::TravarAberto(FConexao, QStringLiteral("FIN_CTAPAGAR"), FCodigo, FEmpresa);
        valor = TTravaTitulo::ValorEditado(FConexao, QStringLiteral("FIN_CTAPAGAR"), FCodigo, AValor);
    }
    const QString colunas = QStringLiteral(
        "DATA = :DATA, VENCIMENTO = :VENCIMENTO, NOTAFISCAL = :NOTAFISCAL, DOCUMENTO = :DOCUMENTO,\n"
        "  NOSSONUMERO = :NOSSONUMERO, VALOR = :VALOR, VALOR_SALDO = :VALOR, FORNECEDOR = :FORNECEDOR, ID_PLANO_CONTA = :ID_PLANO_CONTA,\n"
        "  HISTORICO = :HISTORICO, OBSERVACAO = :OBSERVACAO");
    Query q(FConexao, Inserindo() ? QStringLiteral(
                                        "INSERT INTO FIN_CTAPAGAR (DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, NOSSONUMERO,\n"
                                        "  VALOR, VALOR_SALDO, FORNECEDOR, ID_PLANO_CONTA, HISTORICO, OBSERVACAO,\n"
                                        "  QUITADO, PROTESTOSTATUS, EMPRESA, TIPO)\n"
                                        "VALUES (:DATA, :VENCIMENTO, :NOTAFISCAL, :DOCUMENTO, :NOSSONUMERO, :VALOR,\n"
                                        "  :VALOR, :FORNECEDOR, :ID_PLANO_CONTA, :HISTORICO, :OBSERVACAO, :QUITADO,\n"
                                        "  :PROTESTOSTATUS, :EMPRESA, :TIPO)")
                                  : QStringLiteral("UPDATE FIN_CTAPAGAR SET ") + colunas +
                                        QStringLiteral("\nWHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA AND ") +
                                        TTravaTitulo::CondicaoAberto);
    LigarData(q, QStringLiteral("DATA"), DATA);
    LigarData(q, QStringLiteral("VENCIMENTO"), VENCIMENTO);
    q.param(QStringLiteral("NOTAFISCAL")).setString(NOTAFISCAL);
    q.param(QStringLiteral("DOCUMENTO")).setString(DOCUMENTO);
    q.param(QStringLiteral("NOSSONUMERO")).setString(NOSSONUMERO);
    q.param(QStringLiteral("VALOR")).setCurrency(valor);
    LigarCodigo(q, QStringLiteral("FORNECEDOR"), FORNECEDOR);
    LigarCodigo(q, QStringLiteral("ID_PLANO_CONTA"), ID_PLANO_CONTA);
    q.param(QStringLiteral("HISTORICO")).setString(HISTORICO);
    q.param(QStringLiteral("OBSERVACAO")).setString(OBSERVACAO);
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    if (Inserindo()) {
        q.param(QStringLiteral("QUITADO")).setString(QUITADO);
        q.param(QStringLiteral("PROTESTOSTATUS")).setString(PROTESTOSTATUS);
        q.param(QStringLiteral("TIPO")).setString(TIPO);
    } else {
        q.param(QStringLiteral("CODIGO")).setInteger(FCodigo);
    }
    q.execute();
    if (!Inserindo() && q.rowsAffected() != 1)
        throw TErroBaixa(TTravaTitulo::MensagemNaoGravado);
    guarda.commit();
}
