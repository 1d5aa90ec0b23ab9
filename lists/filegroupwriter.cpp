#include "lists/filegroupwriter.h"

FileWriter &FileGroupWriter::add(const QString &fileName)
{
    m_files.push_back(std::make_unique<FileWriter>(fileName));
    return *m_files.back();
}

void FileGroupWriter::commit()
{
    // Everything that can fail for want of space or a bad disk fails here,
    // before any file is replaced.
    for (const auto &file : m_files)
        file->finish();
    // A cancel is heard by the first file's commit, before any rename, and
    // not after it: stopping between two renames would leave new files
    // beside old ones.
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (i > 0)
            m_files[i]->setProgress(nullptr);
        m_files[i]->commit();
    }
    m_files.clear();
}
