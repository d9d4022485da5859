#pragma once

// The test register of the framework's tests: TESTE_PAI (a register with ATIVO, a unique
// document and fields of every kind) and TESTE_FILHO (rows depending on a parent by a foreign
// key), created in the test database's template; the register as a window (TFrmCadTeste) and as
// a bare owner of the rules (CadastroTesteJanela), both recording the hooks they run; and a
// fixture with a company, an administrator (1) and a clerk (5) whose rights each test sets.

#include <QList>
#include <QString>
#include <QStringList>

#include "catalogue/cadastro/TCampoData.h"
#include "catalogue/cadastro/TCampoMarcador.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "tests/support/TestSessoes.h"

// The register's search, as the Part's contract writes it.
extern const char* const kSqlCadastroTeste;

// One audit entry as the window was asked to write it.
struct OperacaoRegistrada
{
    QString Tabela;
    QString Operacao;
    int Registro = 0;
    QString Antigos;
    QString Novos;
};

// What both forms of the test register do in their hooks.
struct GanchosTeste
{
    QStringList Chamados;
    QList<OperacaoRegistrada> Operacoes;
    bool Validar = true;
    bool FalharDepoisDeSalvar = false;
    QString DescricaoVazia;  // "x": FCampoDescricao left empty
};

// The register's rules with an owner that has no screen: rights of the code "FrmCadTeste",
// messages and errors recorded.
class CadastroTesteJanela : public ICadastroJanela
{
public:
    explicit CadastroTesteJanela(Connection& AConexao, bool AConfigurarTabela = true);

    struct Mensagem
    {
        QString Tipo;
        QString Texto;
    };

    TfrmBaseCadastroLogica Logica;
    GanchosTeste Ganchos;
    mutable QList<Mensagem> Mensagens;
    QStringList Erros;  // "CODE|message"
    bool ConfigurarTabela = true;
    int Interfaces = 0;

    bool Permite(const QString& ATipoPermissao) const override;
    void ExibirMensagem(const QString& AMensagem, const QString& ATipo) const override;
    void RegistrarOperacao(const QString& ATabela, const QString& AOperacao, int ARegistroID,
                           const QString& AValoresAntigos, const QString& AValoresNovos) override;
    void RegistrarErro(const QString& ACodigo, const QString& AMensagem) override;
    void ConfigurarCamposTabela() override;
    bool ValidarCampos() override;
    void AntesDeSalvar() override { Ganchos.Chamados.append(QStringLiteral("AntesDeSalvar")); }
    void DepoisDeSalvar() override;
    void AntesDeExcluir() override { Ganchos.Chamados.append(QStringLiteral("AntesDeExcluir")); }
    void DepoisDeExcluir() override { Ganchos.Chamados.append(QStringLiteral("DepoisDeExcluir")); }
    void DepoisDeIniciarEdicao() override { Ganchos.Chamados.append(QStringLiteral("DepoisDeIniciarEdicao")); }
    void ConfigurarBotoes() override {}
    void AtualizarInterface() override { ++Interfaces; }
    void FocarEdicao() override {}
    void FocarPesquisa() override {}
};

// The register as a window, with an editor of each kind bound to TESTE_PAI.
class TFrmCadTeste : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    TFrmCadTeste();

    GanchosTeste Ganchos;
    int SalvarProprio = 0;
    int EditarProprio = 0;
    TCampoTexto* edtNome = nullptr;
    TCampoTexto* edtDocumento = nullptr;
    TCampoMarcador* chkAtivo = nullptr;
    TCampoOpcoes* rgTipo = nullptr;
    TCampoNumero* edtLimite = nullptr;
    TCampoData* edtNascimento = nullptr;
    TEditCodigoPesquisa* edtCidade = nullptr;

    void ConfigurarCamposTabela() override;
    bool ValidarCampos() override;
    void AntesDeSalvar() override { Ganchos.Chamados.append(QStringLiteral("AntesDeSalvar")); }
    void DepoisDeSalvar() override;
    void AntesDeExcluir() override { Ganchos.Chamados.append(QStringLiteral("AntesDeExcluir")); }
    void DepoisDeExcluir() override { Ganchos.Chamados.append(QStringLiteral("DepoisDeExcluir")); }
    void DepoisDeIniciarEdicao() override { Ganchos.Chamados.append(QStringLiteral("DepoisDeIniciarEdicao")); }
    void QryCadastroNewRecord() override;
    void btnSalvarClick() override;
    void btnEditarClick() override;
    void RegistrarOperacao(const QString& ATabela, const QString& AOperacao, int ARegistroID,
                           const QString& AValoresAntigos, const QString& AValoresNovos) override;
};

// A company, the administrator 1 and the clerk 5; the clerk's rights on "FrmCadTeste" by test.
class CadastroTesteBase : public TestSessoes
{
protected:
    void SetUp() override;

    // The clerk's rights, then his session (the rights are read at the start of a session).
    void entrarComoBalconista(bool visualizar, bool incluir, bool alterar, bool excluir, bool imprimir);
    void entrarComoAdministrador();
    // A TESTE_PAI row; returns its key.
    int inserirPai(const QString& nome, const QString& documento = QString(), const QString& ativo = QStringLiteral("SIM"));
    void inserirFilho(int pai);
};
