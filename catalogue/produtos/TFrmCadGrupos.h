#pragma once

// The two small registers that classify products: groups (CAD_GRUPO) and subgroups
// (CAD_SUBGRUPO). One window class with two settings: table, caption, component name and the
// values of a new row. Groups and subgroups are shared by all companies.

#include "catalogue/cadastro/TfrmBaseCadastro.h"

class TCampoOpcoes;
class TCampoTexto;

struct TConfigGrupo
{
    QString Tabela;
    QString Nome;     // component name (the rights code)
    QString Caption;
    bool Grupo = true;  // ICMS/IPI defaults (group) or the product count (subgroup)

    [[nodiscard]] static TConfigGrupo Grupos();
    [[nodiscard]] static TConfigGrupo SubGrupos();
};

class TFrmCadGrupoBase : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadGrupoBase(const TConfigGrupo& AConfig, QWidget* AOwner = nullptr);

    [[nodiscard]] const TConfigGrupo& Config() const { return FConfig; }

    TCampoTexto* edtCodigo = nullptr;
    TCampoTexto* edtDescricao = nullptr;
    TCampoOpcoes* rgStatus = nullptr;

    void ConfigurarCamposTabela() override;
    // Refuses a description of blanks with "O campo DESCRIÇÃO é obrigatório!".
    bool ValidarCampos() override;
    void QryCadastroNewRecord() override;
    void FocarEdicao() override;

private:
    TConfigGrupo FConfig;
};

class TFrmCadGrupos : public TFrmCadGrupoBase
{
    Q_OBJECT

public:
    explicit TFrmCadGrupos(QWidget* AOwner = nullptr) : TFrmCadGrupoBase(TConfigGrupo::Grupos(), AOwner) {}
};

class TFrmCadSubGrupo : public TFrmCadGrupoBase
{
    Q_OBJECT

public:
    explicit TFrmCadSubGrupo(QWidget* AOwner = nullptr) : TFrmCadGrupoBase(TConfigGrupo::SubGrupos(), AOwner) {}
};
