#include "core/TdmConexao.h"

#include <exception>

#include <QDir>
#include <QFileInfo>

#include "platform/db/DbError.h"
#include "platform/paths/DataRoot.h"

TdmConexao* dmConexao = nullptr;

namespace {

// The failure of a step with the step's prefix; a DbError keeps its codes.
[[noreturn]] void relancar(const QString& prefixo)
{
    try {
        throw;
    } catch (const DbError& e) {
        throw DbError(prefixo + e.mensagem(), e.codes(), e.sqlCode(), e.sqlState());
    } catch (const PlatformError& e) {
        throw PlatformError(prefixo + e.mensagem());
    } catch (const std::exception& e) {
        throw PlatformError(prefixo + QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

TdmConexao::TdmConexao()
    : FDTransacao(DBConexao.defaultTransaction()),
      QryConsulta(DBConexao),
      QryExecute(DBConexao),
      QryNFCe_OFF(DBConexao, QStringLiteral("select V.numero_notafiscal from VENDAS V where\n"
                                            "V.NFE_SITUACAOCODIGO='0' and V.emissao>=(current_date-30)  and "
                                            "V.emissao<=current_date")),
      QryTerminal(DBConexao, QStringLiteral("SELECT * FROM CONFIG_TERMINAIS ORDER BY NOME")),
      QryCaixaUsuario(DBConexao, QStringLiteral("SELECT \n"
                                                "  ID,\n"
                                                "  ID_USUARIO,\n"
                                                "  DATA_ABRE_CAIXA,\n"
                                                "  HORA_ABRE_CAIXA,\n"
                                                "  VLR_ABRE_CAIXA,\n"
                                                "  NOME_TERMINAL\n"
                                                "FROM CAIXA \n"
                                                "WHERE STATUS = 'ABERTO'\n"
                                                "  AND ID_USUARIO    = :ID_USUARIO\n"
                                                "  AND EMPRESA       = :EMPRESA\n"
                                                "  AND NOME_TERMINAL = :NOME_TERMINAL\n"
                                                "ORDER BY DATA_ABRE_CAIXA DESC, ID DESC\n"
                                                "ROWS 1;")),
      QryConfiguraPermissao(DBConexao, QStringLiteral("SELECT PERMISSAO_USUARIO.IDPERMISSAO_USUARIO,\n"
                                                      "  PERMISSAO_USUARIO.IDFORMULARIO,\n"
                                                      "  PERMISSAO_USUARIO.IDUSUARIO,\n"
                                                      "  PERMISSAO_USUARIO.IDEMPRESA,\n"
                                                      "  PERMISSAO_USUARIO.PERMISSAO_INCLUIR,\n"
                                                      "  PERMISSAO_USUARIO.PERMISSAO_EXCLUIR,\n"
                                                      "  PERMISSAO_USUARIO.PERMISSAO_EDITAR,\n"
                                                      "  PERMISSAO_USUARIO.PERMISSAO_VISUALIZAR,\n"
                                                      "  FORMULARIO.NOME_FORMULARIO,\n"
                                                      "  FORMULARIO.TITULO_FORMULARIO\n"
                                                      "FROM PERMISSAO_USUARIO\n"
                                                      "LEFT OUTER JOIN FORMULARIO\n"
                                                      "  ON FORMULARIO.IDFORMULARIO = PERMISSAO_USUARIO.IDFORMULARIO\n"
                                                      "WHERE PERMISSAO_USUARIO.IDUSUARIO = :IDUSUARIO")),
      QryFormularios(DBConexao, QStringLiteral("SELECT IDFORMULARIO, NOME_FORMULARIO, TITULO_FORMULARIO, CATEGORIA,\n"
                                               "  STATUS_FORMULARIO, ORDEM_EXIBICAO\n"
                                               "FROM FORMULARIO\n"
                                               "WHERE STATUS_FORMULARIO = 'ATIVO'\n"
                                               "ORDER BY CATEGORIA, ORDEM_EXIBICAO, TITULO_FORMULARIO"))
{
    QryCaixaUsuario.setBeforeOpen([this](Query&) { QryCaixaUsuarioBeforeOpen(); });
}

TdmConexao::~TdmConexao()
{
    if (dmConexao == this)
        dmConexao = nullptr;
}

void TdmConexao::Conectar(const TDadosBancoDados& ADados, const QString& ASenha)
{
    ConnectionParams p;
    p.server = ADados.Endereco.trimmed();
    p.database = ADados.BancoDados;
    p.port = ADados.Porta > 0 ? ADados.Porta : 3050;
    p.user = QStringLiteral("SYSDBA");
    p.password = ASenha;
    if (p.isEmbedded()) {
        if (QFileInfo(p.database).isRelative())
            p.database = QDir::cleanPath(DataRoot::path(p.database));
        if (!QFileInfo::exists(p.database)) {
            DBConexao.createDatabase(p);
            return;
        }
    }
    DBConexao.open(p);
}

bool TdmConexao::EstaConectado() const
{
    return DBConexao.isOpen();
}

void TdmConexao::Desconectar()
{
    try {
        DBConexao.close();
    } catch (...) {
        relancar(QStringLiteral("Erro ao desconectar do banco: "));
    }
}

void TdmConexao::IniciarTransacao()
{
    try {
        if (!FDTransacao.isActive())
            FDTransacao.start();
    } catch (...) {
        relancar(QStringLiteral("Erro ao iniciar transação: "));
    }
}

void TdmConexao::ConfirmarTransacao()
{
    try {
        if (FDTransacao.isActive())
            FDTransacao.commit();
    } catch (...) {
        relancar(QStringLiteral("Erro ao confirmar transação: "));
    }
}

void TdmConexao::CancelarTransacao()
{
    try {
        if (FDTransacao.isActive())
            FDTransacao.rollback();
    } catch (...) {
        relancar(QStringLiteral("Erro ao cancelar transação: "));
    }
}

bool TdmConexao::EmTransacao() const
{
    return DBConexao.inTransaction();
}

void TdmConexao::QryCaixaUsuarioBeforeOpen()
{
    const TParametrosCaixaUsuario p = FProvedorCaixaUsuario ? FProvedorCaixaUsuario() : TParametrosCaixaUsuario{};
    QryCaixaUsuario.param(QStringLiteral("EMPRESA")).setInteger(p.EMPRESA);
    QryCaixaUsuario.param(QStringLiteral("ID_USUARIO")).setInteger(p.ID_USUARIO);
    QryCaixaUsuario.param(QStringLiteral("NOME_TERMINAL")).setString(NomeTerminal);
}

void TdmConexao::DefinirProvedorCaixaUsuario(TProvedorCaixaUsuario AProvedor)
{
    FProvedorCaixaUsuario = std::move(AProvedor);
}
