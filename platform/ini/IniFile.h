#pragma once

// An INI file as the settings files expect it: section and key names compared without case,
// values trimmed (and one pair of enclosing quotes dropped), a missing key gives the default,
// and every write goes to disk before the call returns, keeping the other sections, keys and
// comments in place.
// Files are read as UTF-8, or as Latin-1 when they are not valid UTF-8; they are written as UTF-8.

#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/money/TDateTime.h"

class IniFile
{
public:
    // Reads the file when it exists; a missing file is an empty one.
    // Raises InputOutputError when an existing file cannot be read.
    explicit IniFile(QString caminho);
    // An INI held in memory under a name, read from the lines of a text (without their line
    // ends), with the same rules as a file; writes change the memory only.
    IniFile(QString nome, const QStringList& linhas);

    [[nodiscard]] const QString& fileName() const { return FCaminho; }

    [[nodiscard]] QString readString(const QString& secao, const QString& chave, const QString& padrao) const;
    // Accepts decimal, "$1F" and "0x1F"; anything else gives the default.
    [[nodiscard]] int readInteger(const QString& secao, const QString& chave, int padrao) const;
    // An integer other than zero is true; text that is no integer gives the default.
    [[nodiscard]] bool readBool(const QString& secao, const QString& chave, bool padrao) const;
    // Regional form (decimal comma); unreadable gives the default.
    [[nodiscard]] double readFloat(const QString& secao, const QString& chave, double padrao) const;
    // "dd/mm/yyyy [hh:nn:ss]"; unreadable gives the default.
    [[nodiscard]] TDateTime readDateTime(const QString& secao, const QString& chave, TDateTime padrao) const;

    // Each write saves the whole file at once (atomically). Raises InputOutputError on failure.
    void writeString(const QString& secao, const QString& chave, const QString& valor);
    void writeInteger(const QString& secao, const QString& chave, int valor);
    void writeBool(const QString& secao, const QString& chave, bool valor);
    void writeFloat(const QString& secao, const QString& chave, double valor);
    void writeDate(const QString& secao, const QString& chave, TDateTime valor);
    void writeDateTime(const QString& secao, const QString& chave, TDateTime valor);
    // Several keys of one section in one save: the file on disk has all of them or none.
    void writeStrings(const QString& secao, const QList<std::pair<QString, QString>>& pares);

    [[nodiscard]] bool sectionExists(const QString& secao) const;
    [[nodiscard]] bool valueExists(const QString& secao, const QString& chave) const;
    [[nodiscard]] QStringList sections() const;
    [[nodiscard]] QStringList keys(const QString& secao) const;
    void eraseSection(const QString& secao);
    void deleteKey(const QString& secao, const QString& chave);

private:
    struct Linha
    {
        QString texto;
        QString chave;  // key of a "key=value" line, trimmed
        QString valor;  // value as stored, trimmed
        bool ehSecao = false;
        bool ehChave = false;
    };

    [[nodiscard]] qsizetype indiceSecao(const QString& secao) const;
    [[nodiscard]] qsizetype fimSecao(qsizetype inicio) const;
    [[nodiscard]] qsizetype indiceChave(const QString& secao, const QString& chave) const;
    void ler();
    void lerLinhas(const QStringList& linhas);
    // Sets the key in memory; salvar() writes it.
    void definir(const QString& secao, const QString& chave, const QString& valor);
    // Checkpoint "ini.gravado" once the file is on disk.
    void salvar() const;

    QString FCaminho;
    QList<Linha> FLinhas;
    QString FFimLinha = QStringLiteral("\r\n");
    bool FBom = false;
    bool FSoMemoria = false;
};
